/*
 * Plays a list of sprite frames on a Sprite by swapping its picture as time passes. Progress comes
 * in as seconds through advanceTo or as a fraction through update; both turn it into a count of
 * frames over all loops and pass that to showUnit, which picks the frame. startWithTarget has to
 * come first, because it records the frame that stop may put back.
 */
#include "sprites/Animation.h"

#include <cmath>

#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"

namespace engine {

namespace {
// A frame boundary reached through a float fraction may fall a hair short; within this
// fraction of a frame it counts as reached.
constexpr double kUnitEpsilon = 1e-4;
}  // namespace

Animation::~Animation() = default;

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    auto* animation = new Animation();
    for (SpriteFrame* f : frames)
        if (f) animation->_frames.emplace_back(f);
    // NaN, infinite, zero and negative delays become 0, which advanceTo takes as already at the
    // end instead of dividing by it.
    animation->_delayPerUnit = std::isfinite(delayPerUnit) && delayPerUnit > 0.f ? delayPerUnit : 0.f;
    animation->_loops = loops == 0 ? 1 : loops;
    animation->autorelease();
    return animation;
}

Animate::~Animate() = default;

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* animate = new Animate();
    animate->_animation = animation;
    // The action spans all loops: 4 frames at 0.1 s over 3 loops last 1.2 s.
    animate->initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    animate->autorelease();
    return animate;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    _originalFrame = sprite ? sprite->getSpriteFrame() : nullptr;
    // No real unit is -1, so a restarted action sets its first frame again.
    _shownUnit = -1;
}

long Animate::unitCount() const {
    return static_cast<long>(_animation->getFrames().size()) * static_cast<long>(_animation->getLoops());
}

void Animate::advanceTo(double seconds, bool finished) {
    const double delay = _animation->getDelayPerUnit();
    if (finished || delay <= 0.0)
        showUnit(static_cast<double>(unitCount()));
    else
        showUnit(std::floor((seconds + kTimeEpsilon) / delay));
}

void Animate::update(float t) {
    // With 4 frames and 2 loops, t = 0.625 gives unit 5, which is frame 1 of the second loop.
    showUnit(std::floor(static_cast<double>(t) * static_cast<double>(unitCount()) + kUnitEpsilon));
}

// `unit` counts frames shown from the start over all loops; past the end is the last.
void Animate::showUnit(double unit) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    const auto& frames = _animation->getFrames();
    if (!sprite || frames.empty()) return;
    const long units = unitCount();
    // The range is checked as double before the cast; t = 1 gives a unit one past the end, clamped
    // here to the last.
    long index = unit < 0 ? 0 : (unit >= static_cast<double>(units) ? units - 1 : static_cast<long>(unit));
    if (index == _shownUnit) return;
    _shownUnit = index;
    sprite->setSpriteFrame(frames[static_cast<std::size_t>(index % static_cast<long>(frames.size()))].get());
}

void Animate::stop() {
    if (_animation->getRestoreOriginalFrame() && _originalFrame)
        if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setSpriteFrame(_originalFrame.get());
    _originalFrame = nullptr;
    ActionInterval::stop();
}

FlipX* FlipX::create(bool flipped) {
    auto* action = new FlipX(flipped);
    action->autorelease();
    return action;
}

void FlipX::update(float) {
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setFlippedX(_flipped);
}

}  // namespace engine
