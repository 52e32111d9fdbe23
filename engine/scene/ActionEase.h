#pragma once
// Easing: wrappers that run an interval action along a curve of its time. Curves map
// 0 to 0 and 1 to 1 exactly; in between some overshoot (back, elastic), so the wrapped
// action may see t outside [0, 1]. Easings nest.

#include "scene/Action.h"

namespace engine {

// The curves, for t in [0, 1] (defined outside it too, as nested easings pass such t).
namespace easing {
inline constexpr float kBackOvershoot = 1.70158f;
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
// t^rate; odd-symmetric below 0 so an overshooting outer curve gives no NaN.
float rateIn(float t, float rate);
// t^(1/rate): the rateIn curve mirrored across the diagonal.
float rateOut(float t, float rate);
}  // namespace easing

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void advanceTo(double seconds, bool finished) override;
    // The curve bends time: never a linear span.
    bool describeSpan(ActionSpan&) const override { return false; }
    ActionInterval* getInnerAction() const { return _inner; }

protected:
    virtual float ease(float t) const = 0;
    // Takes the inner action (retained) and its duration; false for a null action.
    bool initWithAction(ActionInterval* action);
    template <class T>
    static T* build(T* ease, ActionInterval* action) {
        if (ease->initWithAction(action)) {
            ease->autorelease();
            return ease;
        }
        delete ease;
        return nullptr;
    }

private:
    void apply(float t, bool finished);
    ActionInterval* _inner = nullptr;
    bool _innerRunning = false;
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);

protected:
    float ease(float t) const override { return easing::backIn(t); }
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);

protected:
    float ease(float t) const override { return easing::backOut(t); }
};

class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* action);

protected:
    float ease(float t) const override { return easing::backInOut(t); }
};

class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);

protected:
    float ease(float t) const override { return easing::sineIn(t); }
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);

protected:
    float ease(float t) const override { return easing::sineOut(t); }
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);

protected:
    float ease(float t) const override { return easing::sineInOut(t); }
};

// Period > 0; nullptr otherwise.
class EaseElasticIn : public ActionEase {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);

protected:
    float ease(float t) const override { return easing::elasticIn(t, _period); }

private:
    float _period = 0.3f;
};

class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);

protected:
    float ease(float t) const override { return easing::elasticOut(t, _period); }

private:
    float _period = 0.3f;
};

// Rate > 0; nullptr otherwise.
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);

protected:
    float ease(float t) const override { return easing::rateIn(t, _rate); }

private:
    float _rate = 1.f;
};

class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);

protected:
    float ease(float t) const override { return easing::rateOut(t, _rate); }

private:
    float _rate = 1.f;
};

}  // namespace engine
