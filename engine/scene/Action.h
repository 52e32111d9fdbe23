#pragma once
// Base classes of actions. An action is driven by the action manager: startWithTarget
// once, then step(dt) every frame until isDone(), then stop(). Interval actions map
// their elapsed time to update(t) with t in [0, 1]; the last step always calls update(1)
// so an action ends exactly on its end value.

#include <typeinfo>

#include "base/Ref.h"
#include "scene/ActionSpan.h"

namespace engine {

class ActionManager;
class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    // Called when the action finishes or is removed; afterwards getTarget() is null.
    // Composites stop their running inner actions too, so a stopped action never steps on.
    virtual void stop();
    virtual void step(float dt) = 0;
    // t in [0, 1]; easing may pass values outside while overshooting.
    virtual void update(float t) {}
    virtual bool isDone() const { return true; }
    // Never done (a repeat-forever): the manager need not ask isDone() every frame.
    bool isEndless() const { return _endless; }
    // Fills `span` when this run's next steps, up to a boundary, only advance one leaf;
    // false when they must go through the tree (not started yet, instants, easing...).
    virtual bool describeRun(ActionSpan&) const { return false; }

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    // Inner actions of composites are driven with another target than the manager's.
    void setTarget(Node* target) { _target = target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;
    // After running an inner action, a composite checks that the inner step (a callback)
    // neither stopped nor restarted it before it goes on.
    unsigned startCount() const { return _starts; }
    bool interrupted(unsigned startsBefore) const { return !_target || _starts != startsBefore; }

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    // Time since the start of a stepped run; the first step after a start counts as 0.
    // While a manager steps the run through its span, the manager holds the current
    // value and this one lags (see elapsed()).
    double _elapsed = 0.0;
    double elapsed() const;
    int _tag = INVALID_TAG;
    bool _firstTick = true;
    bool _endless = false;

private:
    friend class ActionManager;  // steps runs through their span
    ActionManager* _elapsedHeldBy = nullptr;
    unsigned _starts = 0;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float d) {
        _duration = d;
        // Leaves divide by the duration every frame; a multiply is far cheaper.
        _inverseDuration = d > 0.f ? 1.0 / static_cast<double>(d) : 0.0;
    }

    // Puts the action `seconds` after its start; `finished` marks the call that must
    // land on the end value (it is update(1) for a leaf). Composites drive their inner
    // actions through this, so their boundaries are found in seconds (double) rather
    // than from a float fraction of a long total. Under easing `seconds` may lie
    // outside [0, duration]. A composite that overrides it must override describeSpan.
    virtual void advanceTo(double seconds, bool finished);
    // The levels below a run's top: this action itself is the leaf (its duration is
    // positive), or a composite adds its level and that of its current inner action.
    virtual bool describeSpan(ActionSpan& span) const;
    // When the span ends, a leaf whose state the span held takes it back.
    virtual void leaveSpan(ActionSpan&) {}

protected:
    // describeSpan() for a leaf whose step is `Step` over `state`. Only the class itself
    // hands over the kernel: a subclass may have changed how it steps.
    template <class Self, class State, void (*Step)(State&, Node*, float)>
    bool describeKernel(ActionSpan& span, const State& state) const {
        if (!FiniteTimeAction::describeSpan(span)) return false;
        if (typeid(*this) == typeid(Self)) {
            span.kernel = [](ActionSpan& s, double seconds) {
                Step(s.heldState<State>(), s.target, static_cast<float>(seconds * s.inverseDuration));
            };
            span.holdState(state);
        }
        return true;
    }

    float _duration = 0.f;
    double _inverseDuration = 0.0;
};

class ActionInterval : public FiniteTimeAction {
public:
    // Time within which an elapsed time counts as having reached the duration;
    // absorbs the float drift of summing frame steps.
    static constexpr double kTimeEpsilon = 1e-5;

    void startWithTarget(Node* target) override;
    // The first step after the start counts as time 0, so an action started during
    // a frame begins at its start value on the next update.
    void step(float dt) override;
    bool isDone() const override;
    bool describeRun(ActionSpan& span) const override;
    double getElapsed() const { return elapsed(); }

protected:
    // Zero or negative durations count as an instant: the first step completes them.
    void initWithDuration(float d) { setDuration(d); }
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _done; }

protected:
    bool _done = false;
};

}  // namespace engine
