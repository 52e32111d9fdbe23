#pragma once
// Base classes of actions. An action is driven by the action manager: startWithTarget
// once, then step(dt) every frame until isDone(), then stop(). Interval actions map
// their elapsed time to update(t) with t in [0, 1]; the last step always calls update(1)
// so an action ends exactly on its end value.

#include "base/Ref.h"

namespace engine {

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
    int _tag = INVALID_TAG;
    bool _endless = false;

private:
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
    // outside [0, duration].
    virtual void advanceTo(double seconds, bool finished);

protected:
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
    double getElapsed() const { return _elapsed; }

protected:
    // Zero or negative durations count as an instant: the first step completes them.
    void initWithDuration(float d) { setDuration(d); }
    double _elapsed = 0.0;
    bool _firstTick = true;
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
