#pragma once
// Pages one step apart along one axis that slide a whole step at a time. It keeps the
// page that will be at the centre once the slides under way have ended, and puts each
// node on its resting place, computed from that page, once every slide it takes part
// in has ended: so the page at rest stands exactly at its centre place after any mix of
// slides, overlapping ones included, at any step size.

#include <cstddef>
#include <functional>
#include <vector>

#include "base/Types.h"

namespace engine {
class Node;
}  // namespace engine

class LessonPager {
public:
    enum class Axis { X, Y };

    // `step`: the distance between two pages; `target`: the page (1-based) at the centre.
    void reset(Axis axis, float step, int target);
    // A node of `page` (0-based) whose place, when that page is at the centre, is
    // `atCentre`; it is put on its resting place now.
    void add(engine::Node* node, int page, const engine::Vec2& atCentre);

    // Moves every node `pages` pages on (positive: a later page comes to the centre) in
    // `seconds`, relative to where it is; `ended` runs once, when the slide's last node
    // has taken its last step.
    void slide(int pages, float seconds, std::function<void()> ended);

    int target() const { return _target; }

private:
    struct Slider {
        engine::Node* node;
        int page;             // 0-based
        engine::Vec2 centre;  // its place with its page at the centre
        int moving = 0;       // its slides under way
    };

    engine::Vec2 restingPlace(const Slider& s) const;
    void settle(std::size_t slider);

    Axis _axis = Axis::X;
    float _step = 0.f;
    int _target = 1;
    std::vector<Slider> _sliders;
};
