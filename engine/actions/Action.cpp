/*
 * Turns frame steps into update(t) calls: intervals add up seconds that advanceTo() divides by the
 * duration, while instants jump straight to update(1).
 */
#include "actions/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    _originalTarget = _target = target;
    // Lets interrupted() notice a restart even when the target is unchanged.
    ++_starts;
}

void Action::stop() { _target = nullptr; }

void FiniteTimeAction::advanceTo(double seconds, bool finished) {
    if (finished || _duration <= 0.f)
        update(1.f);
    else
        update(static_cast<float>(seconds / _duration));
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0.0;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    // The first dt is dropped: a 0.5 s action stepped by 0.25 s gets update(0), update(0.5),
    // update(1).
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0;
    } else {
        _elapsed += dt;
    }
    if (isDone())
        advanceTo(std::max(0.f, _duration), true);
    else
        advanceTo(std::clamp(_elapsed, 0.0, static_cast<double>(_duration)), false);
}

bool ActionInterval::isDone() const {
    // Keeps a zero-length action from reading as done before its first step.
    if (_firstTick) return false;
    return _duration <= 0.f || _elapsed >= _duration - kTimeEpsilon;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    // Set before update(), so a restart from inside it leaves the flag cleared.
    _done = true;
    update(1.f);
}

}  // namespace engine
