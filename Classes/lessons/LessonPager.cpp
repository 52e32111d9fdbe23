#include "lessons/LessonPager.h"

#include <memory>

#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/Node.h"

using namespace engine;

void LessonPager::reset(Axis axis, float step, int target) {
    _axis = axis;
    _step = step;
    _target = target;
    _sliders.clear();
}

void LessonPager::add(Node* node, int page, const Vec2& atCentre) {
    _sliders.push_back({node, page, atCentre});
    node->setPosition(restingPlace(_sliders.back()));
}

Vec2 LessonPager::restingPlace(const Slider& s) const {
    // The offset is a whole number of steps, zero for the page at the centre, so that
    // page lands on its centre place exactly.
    const float offset = _step * static_cast<float>(s.page - (_target - 1));
    return _axis == Axis::X ? Vec2(s.centre.x + offset, s.centre.y) : Vec2(s.centre.x, s.centre.y + offset);
}

void LessonPager::slide(int pages, float seconds, std::function<void()> ended) {
    _target += pages;
    const float distance = -static_cast<float>(pages) * _step;
    const Vec2 by = _axis == Axis::X ? Vec2(distance, 0.f) : Vec2(0.f, distance);
    auto remaining = std::make_shared<std::size_t>(_sliders.size());
    auto done = std::make_shared<std::function<void()>>(std::move(ended));
    for (std::size_t i = 0; i < _sliders.size(); ++i) {
        ++_sliders[i].moving;
        _sliders[i].node->runAction(
            Sequence::create(MoveBy::create(seconds, by), CallFunc::create([this, i, remaining, done] {
                settle(i);
                if (--*remaining == 0 && *done) (*done)();
            })));
    }
}

void LessonPager::settle(std::size_t i) {
    Slider& s = _sliders[i];
    // Only once no other slide moves it: until then the moves add up on their own.
    if (--s.moving != 0) return;
    const Vec2 rest = restingPlace(s);
    if (_axis == Axis::X)
        s.node->setPositionX(rest.x);
    else
        s.node->setPositionY(rest.y);
}
