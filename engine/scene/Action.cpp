/*
 * Turns frame steps into positions in seconds for timed actions, and into a single update for
 * instant ones. An interval's step() adds dt to its clock and calls advanceTo(), which a leaf maps
 * to update(t) and a composite can override to drive inner actions; describeRun() offers the same
 * stretch of time as a span. startWithTarget() has to come before step(), as it sets the target
 * and resets the clock.
 */
#include "scene/Action.h"

#include <algorithm>

#include "scene/ActionManager.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    _originalTarget = _target = target;
    // Counted so that a composite notices a restart made inside an inner callback, when _target is
    // set again and looks untouched.
    ++_starts;
}

void Action::stop() { _target = nullptr; }

double Action::elapsed() const { return _elapsedHeldBy ? _elapsedHeldBy->heldElapsed(this) : _elapsed; }

void FiniteTimeAction::advanceTo(double seconds, bool finished) {
    // A duration of 0 or less has an inverse of 0, so the multiplication below would give t = 0
    // and miss the end value.
    if (finished || _duration <= 0.f)
        update(1.f);
    else
        update(static_cast<float>(seconds * _inverseDuration));
}

bool FiniteTimeAction::describeSpan(ActionSpan& span) const {
    if (_duration <= 0.f) return false;
    span.leaf = const_cast<FiniteTimeAction*>(this);
    span.target = _target;
    span.inverseDuration = _inverseDuration;
    // Any leaf: through its own advanceTo, as the tree would drive it.
    span.kernel = [](ActionSpan& s, double seconds) { s.leaf->advanceTo(seconds, false); };
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0.0;
    _firstTick = true;
}

namespace {
bool reachedEnd(double elapsed, float duration) {
    return duration <= 0.f || elapsed >= duration - ActionInterval::kTimeEpsilon;
}
}  // namespace

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0;
    } else {
        _elapsed += dt;
    }
    // Seconds rather than update(t): composites place their boundaries in double time.
    if (reachedEnd(_elapsed, _duration))
        advanceTo(std::max(0.f, _duration), true);
    else
        advanceTo(std::clamp(_elapsed, 0.0, static_cast<double>(_duration)), false);
}

// False until the first step even for a duration of 0, so that step still runs and applies the end
// value.
bool ActionInterval::isDone() const { return !_firstTick && reachedEnd(_elapsed, _duration); }

bool ActionInterval::describeRun(ActionSpan& span) const {
    // The same bound as reachedEnd(); below it step() passes the elapsed time unchanged.
    if (_firstTick || !_target || _duration <= 0.f) return false;
    return span.push(static_cast<double>(_duration) - kTimeEpsilon, 0.0) && describeSpan(span);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    _done = true;
    update(1.f);
}

}  // namespace engine
