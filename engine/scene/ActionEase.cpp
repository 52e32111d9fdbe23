/*
 * Bends the time of a wrapped interval action along a curve. The easing has the inner action's
 * duration and starts and stops it together with itself; each advance becomes a fraction t, goes
 * through ease(), and reaches the inner action as seconds again. The finishing call bypasses the
 * curve and passes the finished flag down, so nested easings and composites complete as well.
 */
#include "scene/ActionEase.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace easing {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// The curves' ends exactly, whatever their formula rounds to there.
bool isEnd(float t) { return t == 0.f || t == 1.f; }
// std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken out
// first: -0.25 with exponent 0.5 gives -0.5.
float signedPow(float base, float exponent) {
    return base < 0.f ? -std::pow(-base, exponent) : std::pow(base, exponent);
}
}  // namespace

float backIn(float t) {
    if (isEnd(t)) return t;
    constexpr float s = kBackOvershoot;
    // Dips below 0 before rising: at t = 0.5 this is 0.25 * (1.35079 - 1.70158), about -0.088.
    return t * t * ((s + 1.f) * t - s);
}

float backOut(float t) {
    if (isEnd(t)) return t;
    constexpr float s = kBackOvershoot;
    float u = t - 1.f;
    return u * u * ((s + 1.f) * u + s) + 1.f;
}

float backInOut(float t) {
    if (isEnd(t)) return t;
    constexpr float s = kBackOvershoot * 1.525f;
    float u = t * 2.f;
    if (u < 1.f) return 0.5f * u * u * ((s + 1.f) * u - s);
    // Shifts the second half to u in [-1, 0], where the cubic of backOut applies; both halves give
    // 0.5 at t = 0.5, so the curve has no jump.
    u -= 2.f;
    return 0.5f * (u * u * ((s + 1.f) * u + s) + 2.f);
}

float sineIn(float t) { return isEnd(t) ? t : 1.f - std::cos(t * kPi / 2.f); }
float sineOut(float t) { return isEnd(t) ? t : std::sin(t * kPi / 2.f); }
float sineInOut(float t) { return isEnd(t) ? t : -0.5f * (std::cos(kPi * t) - 1.f); }

float elasticIn(float t, float period) {
    if (isEnd(t)) return t;
    float u = t - 1.f;
    // The power is still 2^-10 at t = 0, so the wave is small there but not zero; the isEnd() test
    // above is what makes the start exact.
    return -std::pow(2.f, 10.f * u) * std::sin((u - period / 4.f) * 2.f * kPi / period);
}

float elasticOut(float t, float period) {
    if (isEnd(t)) return t;
    return std::pow(2.f, -10.f * t) * std::sin((t - period / 4.f) * 2.f * kPi / period) + 1.f;
}

float rateIn(float t, float rate) { return isEnd(t) ? t : signedPow(t, rate); }
float rateOut(float t, float rate) { return isEnd(t) ? t : signedPow(t, 1.f / rate); }

}  // namespace easing

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    _inner = action;
    initWithDuration(action->getDuration());
    return true;
}

ActionEase::~ActionEase() {
    // Null when initWithAction() refused a null action and build() deletes the half-made easing.
    if (_inner) _inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
    _innerRunning = true;
}

void ActionEase::stop() {
    if (_innerRunning) _inner->stop();
    _innerRunning = false;
    ActionInterval::stop();
}

void ActionEase::update(float t) { apply(t, t == 1.f); }

void ActionEase::advanceTo(double seconds, bool finished) {
    float t = 1.f;
    if (!finished && _duration > 0.f) t = static_cast<float>(seconds / _duration);
    apply(t, finished);
}

void ActionEase::apply(float t, bool finished) {
    // An inner action that is not started, or already stopped, has no target to work on.
    if (!_innerRunning) return;
    float eased = finished ? 1.f : ease(t);
    // The factor may be outside [0, 1]: backIn at half of a 2 second action asks for about -0.175
    // seconds, which the inner action must accept.
    _inner->advanceTo(static_cast<double>(eased) * std::max(0.f, _inner->getDuration()), finished);
}

EaseBackIn* EaseBackIn::create(ActionInterval* action) { return build(new EaseBackIn(), action); }
EaseBackOut* EaseBackOut::create(ActionInterval* action) { return build(new EaseBackOut(), action); }
EaseBackInOut* EaseBackInOut::create(ActionInterval* action) { return build(new EaseBackInOut(), action); }
EaseSineIn* EaseSineIn::create(ActionInterval* action) { return build(new EaseSineIn(), action); }
EaseSineOut* EaseSineOut::create(ActionInterval* action) { return build(new EaseSineOut(), action); }
EaseSineInOut* EaseSineInOut::create(ActionInterval* action) { return build(new EaseSineInOut(), action); }

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    // Written as a negation so that NaN is refused too; the curve divides by the period.
    if (!(period > 0.f) || !std::isfinite(period)) return nullptr;
    auto* e = new EaseElasticIn();
    e->_period = period;
    return build(e, action);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    if (!(period > 0.f) || !std::isfinite(period)) return nullptr;
    auto* e = new EaseElasticOut();
    e->_period = period;
    return build(e, action);
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!(rate > 0.f) || !std::isfinite(rate)) return nullptr;
    auto* e = new EaseIn();
    e->_rate = rate;
    return build(e, action);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!(rate > 0.f) || !std::isfinite(rate)) return nullptr;
    auto* e = new EaseOut();
    e->_rate = rate;
    return build(e, action);
}

}  // namespace engine
