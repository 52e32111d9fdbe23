/*
 * Moves, scales, turns, fades and tints a node over time, and combines actions in order, side by
 * side or repeatedly. A leaf that changes the node reads its start value in startWithTarget() and
 * computes later values from it and t; several keep this state in a struct with a static
 * advance(), so update() and a span run the same code. Composites retain their inner actions and
 * drive them in seconds through advanceTo(). An inner action may run a callback that stops or
 * restarts the composite, so interrupted() is checked before the composite touches its own state
 * again.
 */
#include "scene/ActionInterval.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/Node.h"

namespace engine {

namespace {

// advanceTo() and describeSpan() must use the same tolerance, or a span would run past the point
// where the tree completes an inner action.
constexpr double kEpsilon = ActionInterval::kTimeEpsilon;

// Refuses NaN and infinities only; a negative duration passes and clampedDuration() turns it into
// 0.
bool validDuration(float d) { return std::isfinite(d); }
float clampedDuration(float d) { return std::max(0.f, d); }
// Clamped again because setDuration() accepts negative values, and a negative length would put a
// sequence's next step before the previous one.
double lengthOf(const FiniteTimeAction* a) { return std::max(0.0, static_cast<double>(a->getDuration())); }

template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

// t == 1 returns the end value itself: a + (b - a) * 1 need not round back to b.
float lerp(float a, float b, float t) { return t == 1.f ? b : a + (b - a) * t; }
Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return t == 1.f ? b : a + (b - a) * t; }
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    if (t == 1.f) return b;
    // Rounds to the nearest step, so 0 to 255 at t = 0.5 gives 128. The clamp is for overshooting
    // easings: t = 1.1 would give 280.5, which does not fit a byte.
    float v = std::round(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t);
    return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f));
}

// Height of the hop at t: a parabola per jump, zero where each jump starts and ends.
float hop(float height, int jumps, float t) {
    // With 2 jumps of height 40, t = 0.25 gives f = 0.5 and the full 40, and t = 0.5 gives f = 0,
    // the landing between them. With 0 jumps f stays 0 and the path is flat.
    float f = t * static_cast<float>(jumps);
    f -= std::floor(f);
    return height * 4.f * f * (1.f - f);
}

}  // namespace

// ---------------------------------------------------------------- moves

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    if (!validDuration(duration)) return nullptr;
    auto* a = new MoveBy();
    a->initWithDuration(clampedDuration(duration));
    a->_motion.delta = delta;
    return autoreleased(a);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin at the node's position, so the first advance() finds no outside movement.
    _motion.start = _motion.previous = target->getPosition();
}

void MoveBy::advance(Motion& m, Node* target, float t) {
    // Keep whatever moved the node since our previous step (another move, a placement).
    // Worked on a copy: storing one field and reloading both would stall the load.
    Motion n = m;
    // With start 0, delta 100 and t = 0.5 the node was put at 50. If something else moves it to
    // 70, start becomes 20, and t = 0.6 puts it at 80 instead of pulling it back to 60.
    n.start += target->getPosition() - n.previous;
    n.previous = n.start + n.delta * t;
    target->setPosition(n.previous);
    m = n;
}

void MoveBy::update(float t) { advance(_motion, _target, t); }

bool MoveBy::describeSpan(ActionSpan& span) const {
    // The span steps a state of its own from here on, and _motion stays behind until leaveSpan().
    return describeKernel<MoveBy, Motion, &MoveBy::advance>(span, _motion);
}

// With the old `previous`, the next advance() through the tree would take the span's own movement
// for an outside one and add it a second time.
void MoveBy::leaveSpan(ActionSpan& span) { _motion = span.heldState<Motion>(); }

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    if (!validDuration(duration)) return nullptr;
    auto* a = new MoveTo();
    a->initWithDuration(clampedDuration(duration));
    a->_path.end = position;
    return autoreleased(a);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _path.start = target->getPosition();
}

// Sets an absolute position, so a move made by anything else is overwritten at the next step. The
// path itself does not change, so nothing needs copying back after a span.
void MoveTo::advance(Path& p, Node* target, float t) { target->setPosition(lerp(p.start, p.end, t)); }

void MoveTo::update(float t) { advance(_path, _target, t); }

bool MoveTo::describeSpan(ActionSpan& span) const {
    return describeKernel<MoveTo, Path, &MoveTo::advance>(span, _path);
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    // Zero jumps are allowed and give a straight move; a negative count is refused.
    if (!validDuration(duration) || jumps < 0) return nullptr;
    auto* a = new JumpBy();
    a->initWithDuration(clampedDuration(duration));
    a->_delta = delta;
    a->_height = height;
    a->_jumps = jumps;
    return autoreleased(a);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = _previous = target->getPosition();
}

void JumpBy::update(float t) {
    _start += _target->getPosition() - _previous;
    Vec2 p = _start + _delta * t;
    p.y += hop(_height, _jumps, t);
    _target->setPosition(p);
    // Includes the hop, as the node does; otherwise the next update would count the hop as outside
    // movement and shift the start by it.
    _previous = p;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    if (!validDuration(duration) || jumps < 0) return nullptr;
    auto* a = new JumpTo();
    a->initWithDuration(clampedDuration(duration));
    a->_end = position;
    a->_height = height;
    a->_jumps = jumps;
    return autoreleased(a);
}

void JumpTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}

void JumpTo::update(float t) {
    Vec2 p = lerp(_start, _end, t);
    // At t = 1 the number of jumps is whole, so the hop is 0 and the node lands exactly on _end.
    p.y += hop(_height, _jumps, t);
    _target->setPosition(p);
}

// ---------------------------------------------------------------- scale and rotation

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    if (!validDuration(duration)) return nullptr;
    auto* a = new ScaleTo();
    a->initWithDuration(clampedDuration(duration));
    a->_scaling.endX = scaleX;
    a->_scaling.endY = scaleY;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _scaling.startX = target->getScaleX();
    _scaling.startY = target->getScaleY();
}

void ScaleTo::advance(Scaling& s, Node* target, float t) {
    float x = lerp(s.startX, s.endX, t);
    float y = lerp(s.startY, s.endY, t);
    // The uniform setter when both axes agree, as nodes that react to scale override it.
    if (x == y)
        target->setScale(x);
    else
        target->setScale(x, y);
}

void ScaleTo::update(float t) { advance(_scaling, _target, t); }

bool ScaleTo::describeSpan(ActionSpan& span) const {
    return describeKernel<ScaleTo, Scaling, &ScaleTo::advance>(span, _scaling);
}

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    if (!validDuration(duration)) return nullptr;
    auto* a = new ScaleBy();
    a->initWithDuration(clampedDuration(duration));
    a->_factorX = factorX;
    a->_factorY = factorY;
    return autoreleased(a);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Has to follow the base call, which fills in the start scale. The end is worked out anew at
    // each start, so a factor of 2 repeated three times takes a scale of 1 to 8.
    _scaling.endX = _scaling.startX * _factorX;
    _scaling.endY = _scaling.startY * _factorY;
}

// Needed although the step is the same as ScaleTo's: describeKernel() compares the exact class, so
// the inherited version would not hand over the kernel for a ScaleBy.
bool ScaleBy::describeSpan(ActionSpan& span) const {
    return describeKernel<ScaleBy, Scaling, &ScaleTo::advance>(span, _scaling);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    if (!validDuration(duration)) return nullptr;
    auto* a = new RotateTo();
    a->initWithDuration(clampedDuration(duration));
    a->_turn.end = degrees;
    return autoreleased(a);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _turn.start = target->getRotation();
}

// Interpolates the plain numbers and does not look for the shorter way round: from 350 to 10 it
// turns back through 340 degrees.
void RotateTo::advance(Turn& turn, Node* target, float t) { target->setRotation(lerp(turn.start, turn.end, t)); }

void RotateTo::update(float t) { advance(_turn, _target, t); }

bool RotateTo::describeSpan(ActionSpan& span) const {
    return describeKernel<RotateTo, Turn, &RotateTo::advance>(span, _turn);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    if (!validDuration(duration)) return nullptr;
    auto* a = new RotateBy();
    a->initWithDuration(clampedDuration(duration));
    a->_turn.delta = degrees;
    return autoreleased(a);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _turn.start = _turn.previous = target->getRotation();
}

void RotateBy::advance(Turn& turn, Node* target, float t) {
    // Carries over a rotation made by others since the last step, the way MoveBy does for
    // positions.
    turn.start += target->getRotation() - turn.previous;
    float r = turn.start + turn.delta * t;
    target->setRotation(r);
    turn.previous = r;
}

void RotateBy::update(float t) { advance(_turn, _target, t); }

bool RotateBy::describeSpan(ActionSpan& span) const {
    return describeKernel<RotateBy, Turn, &RotateBy::advance>(span, _turn);
}

// advance() changes start and previous during the span; with the old values the span's turn would
// be added again.
void RotateBy::leaveSpan(ActionSpan& span) { _turn = span.heldState<Turn>(); }

// ---------------------------------------------------------------- opacity and colour

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    if (!validDuration(duration)) return nullptr;
    auto* a = new FadeTo();
    a->initWithDuration(clampedDuration(duration));
    a->_end = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getOpacity();
}

void FadeTo::update(float t) { _target->setOpacity(lerpByte(_start, _end, t)); }

FadeIn* FadeIn::create(float duration) {
    if (!validDuration(duration)) return nullptr;
    auto* a = new FadeIn();
    a->initWithDuration(clampedDuration(duration));
    a->_end = 255;
    return autoreleased(a);
}

FadeOut* FadeOut::create(float duration) {
    if (!validDuration(duration)) return nullptr;
    auto* a = new FadeOut();
    a->initWithDuration(clampedDuration(duration));
    a->_end = 0;
    return autoreleased(a);
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return create(duration, Color3B(r, g, b));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    if (!validDuration(duration)) return nullptr;
    auto* a = new TintTo();
    a->initWithDuration(clampedDuration(duration));
    a->_end = color;
    return autoreleased(a);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getColor();
}

void TintTo::update(float t) {
    _target->setColor(
        Color3B(lerpByte(_start.r, _end.r, t), lerpByte(_start.g, _end.g, t), lerpByte(_start.b, _end.b, t)));
}

DelayTime* DelayTime::create(float duration) {
    if (!validDuration(duration)) return nullptr;
    auto* a = new DelayTime();
    a->initWithDuration(clampedDuration(duration));
    return autoreleased(a);
}

// Makes the delay a leaf like the others, so a sequence waiting in it can be described as a span
// too.
bool DelayTime::describeSpan(ActionSpan& span) const {
    return describeKernel<DelayTime, Nothing, &DelayTime::advance>(span, Nothing{});
}

// ---------------------------------------------------------------- Sequence

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    // Checked before anything is allocated or retained, so a refusal has nothing to undo.
    for (FiniteTimeAction* a : actions)
        if (!a) return nullptr;
    auto* s = new Sequence();
    double at = 0.0;
    for (FiniteTimeAction* a : actions) {
        // Retained once per entry, so an action listed twice is also released twice by the
        // destructor.
        a->retain();
        double end = at + lengthOf(a);
        // Ends up as the index of the last step with a length. For lengths 1, 0, 2, 0 the ends are
        // 1, 1, 3, 3 and the index is 2: steps 0 and 1 complete by time, 2 and 3 with the
        // sequence.
        if (end > at) s->_firstAtEnd = s->_steps.size();
        // The boundaries are fixed here; calling setDuration() on an inner action later does not
        // move them.
        s->_steps.push_back({a, at, end});
        at = end;
    }
    s->initWithDuration(static_cast<float>(at));
    return autoreleased(s);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create({first, second});
}

Sequence::~Sequence() {
    for (Step& s : _steps) s.action->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
    if (!_steps.empty()) {
        // Only the first step starts now. The others start when they are reached, so a move reads
        // the position its predecessors left.
        _steps.front().action->startWithTarget(target);
        _currentStarted = true;
    }
}

void Sequence::stop() {
    // Earlier steps were stopped as they completed and later ones have not started, so only the
    // current one needs stopping.
    if (_currentStarted && _current < _steps.size()) _steps[_current].action->stop();
    _currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) { advanceTo(static_cast<double>(t) * _duration, t == 1.f); }

void Sequence::advanceTo(double seconds, bool finished) {
    // Taken before any inner call, so that a restart from a callback shows up as a different
    // count.
    const unsigned starts = startCount();
    // Loops because one long frame can pass several boundaries. With steps of 1 second, a callback
    // and 2 seconds, a jump to 1.5 completes the first, runs the callback and gives the third 0.5
    // seconds.
    while (_current < _steps.size()) {
        const Step& s = _steps[_current];
        if (!_currentStarted) {
            s.action->startWithTarget(_target);
            _currentStarted = true;
        }
        // The last timed step and those after it wait for the finishing call. The total is rounded
        // to float and an easing may overshoot it, and neither may run a closing callback early.
        bool completes = finished || (_current < _firstAtEnd && seconds >= s.end - kEpsilon);
        if (!completes) {
            s.action->advanceTo(seconds - s.start, false);
            return;
        }
        s.action->advanceTo(s.end - s.start, true);
        // Stopping or counting on after a restart would act on the new run, whose current step has
        // only just begun.
        if (interrupted(starts)) return;
        s.action->stop();
        _currentStarted = false;
        ++_current;
    }
}

bool Sequence::describeSpan(ActionSpan& span) const {
    // Past the last step, or between two steps, there is no running inner action to describe.
    if (_current >= _steps.size() || !_currentStarted) return false;
    const Step& s = _steps[_current];
    // The bound at which advanceTo() completes the step; none from the last timed step on.
    double limit = _current < _firstAtEnd ? s.end - kEpsilon : std::numeric_limits<double>::infinity();
    // s.start is the same offset that advanceTo() subtracts before it hands the time to the inner
    // action.
    return span.push(limit, s.start) && s.action->describeSpan(span);
}

// ---------------------------------------------------------------- Spawn

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions)
        if (!a) return nullptr;
    auto* s = new Spawn();
    double longest = 0.0;
    for (FiniteTimeAction* a : actions) {
        a->retain();
        s->_parts.push_back({a, false});
        longest = std::max(longest, lengthOf(a));
    }
    // A spawn lasts as long as its longest part; an empty one gets a duration of 0 and completes
    // on its first step.
    s->initWithDuration(static_cast<float>(longest));
    return autoreleased(s);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create({first, second});
}

Spawn::~Spawn() {
    for (Part& p : _parts) p.action->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Part& p : _parts) {
        p.action->startWithTarget(target);
        p.running = true;
    }
}

void Spawn::stop() {
    for (Part& p : _parts) {
        // Parts that ended before the spawn were stopped in advanceTo() already and must not be
        // stopped again.
        if (p.running) p.action->stop();
        p.running = false;
    }
    ActionInterval::stop();
}

void Spawn::update(float t) { advanceTo(static_cast<double>(t) * _duration, t == 1.f); }

void Spawn::advanceTo(double seconds, bool finished) {
    const unsigned starts = startCount();
    for (Part& p : _parts) {
        if (!p.running) continue;
        double length = lengthOf(p.action);
        // The longest parts end with the spawn (easing may drive them past their end first).
        bool longest = length >= _duration - kEpsilon;
        // With parts of 1 and 3 seconds, the first gets its end value and stops at 1, while the
        // second completes with the spawn's finishing call. An instant beside a timed part has
        // length 0 and runs at the first advance.
        if (finished || (!longest && seconds >= length - kEpsilon)) {
            p.action->advanceTo(length, true);
            if (interrupted(starts)) return;
            p.action->stop();
            p.running = false;
        } else {
            p.action->advanceTo(seconds, false);
            // A part that goes on may still have run a callback, for instance from a sequence
            // inside it, so the check is needed here as well.
            if (interrupted(starts)) return;
        }
    }
}

// ---------------------------------------------------------------- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    action->retain();
    r->_inner = action;
    r->_times = times;
    // For 0 times the duration is 0 as well: the repeat completes on its first step without
    // starting the inner action.
    r->initWithDuration(static_cast<float>(lengthOf(action) * times));
    return autoreleased(r);
}

Repeat::~Repeat() { _inner->release(); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _cycle = 0;
    _innerRunning = false;
    if (_times > 0) {
        _inner->startWithTarget(target);
        _innerRunning = true;
    }
}

void Repeat::stop() {
    if (_innerRunning) _inner->stop();
    _innerRunning = false;
    ActionInterval::stop();
}

void Repeat::update(float t) { advanceTo(static_cast<double>(t) * _duration, t == 1.f); }

void Repeat::advanceTo(double seconds, bool finished) {
    const unsigned starts = startCount();
    const double length = lengthOf(_inner);
    // Catches up on whole cycles within one call: with 3 cycles of 1 second, a jump from the start
    // to 2.5 completes two and gives the third 0.5 seconds. With an inner length of 0, the
    // finishing first step runs all the cycles.
    while (_cycle < _times) {
        if (!_innerRunning) {
            _inner->startWithTarget(_target);
            _innerRunning = true;
        }
        // Multiplied from the cycle number instead of summed, so rounding errors do not build up
        // over many cycles.
        const double cycleStart = length * _cycle;
        // The last cycle has no time bound of its own and completes only with the finishing call,
        // for the same reason as the end of a sequence.
        const bool lastCycle = _cycle + 1 == _times;
        if (!finished && (lastCycle || seconds < cycleStart + length - kEpsilon)) {
            _inner->advanceTo(seconds - cycleStart, false);
            return;
        }
        _inner->advanceTo(length, true);
        if (interrupted(starts)) return;
        _inner->stop();
        _innerRunning = false;
        ++_cycle;
    }
}

bool Repeat::describeSpan(ActionSpan& span) const {
    // Without a running inner action, for instance with 0 times, there is no leaf for a span to
    // step.
    if (_cycle >= _times || !_innerRunning) return false;
    const double length = lengthOf(_inner);
    const double cycleStart = length * _cycle;
    // The bound at which advanceTo() completes the cycle; the last cycle has none.
    double limit = _cycle + 1 == _times ? std::numeric_limits<double>::infinity() : cycleStart + length - kEpsilon;
    return span.push(limit, cycleStart) && _inner->describeSpan(span);
}

// ---------------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->_endless = true;
    action->retain();
    r->_inner = action;
    return autoreleased(r);
}

RepeatForever::~RepeatForever() { _inner->release(); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0.0;
    _firstTick = true;
    _inner->startWithTarget(target);
    _innerRunning = true;
}

void RepeatForever::stop() {
    if (_innerRunning) _inner->stop();
    _innerRunning = false;
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        // The clock counts from the start of the current inner run, not from the start of the
        // whole repetition.
        _elapsed = 0.0;
    } else {
        _elapsed += dt;
    }
    const unsigned starts = startCount();
    const double length = lengthOf(_inner);
    // A run of no length leaves the inner action stopped at the end of a step, so the next step
    // has to start it again.
    if (!_innerRunning) {
        _inner->startWithTarget(_target);
        _innerRunning = true;
    }
    if (length <= kEpsilon) {
        // One run per step: runs of no length would otherwise never let the frame end.
        _inner->advanceTo(length, true);
        if (interrupted(starts)) return;
        _inner->stop();
        _innerRunning = false;
        _elapsed = 0.0;
        return;
    }
    // With a length of 0.5 and 1.2 seconds elapsed, two runs complete and the third is advanced to
    // 0.2.
    while (_elapsed >= length - kEpsilon) {
        _inner->advanceTo(length, true);
        // After a restart _elapsed belongs to the new run, and after a stop the inner action must
        // not be started again.
        if (interrupted(starts)) return;
        _inner->stop();
        // Subtracting keeps the leftover time; setting the clock to 0 would delay the rhythm a
        // little on every run.
        _elapsed -= length;
        // The next run starts at once and gets the leftover time.
        _inner->startWithTarget(_target);
    }
    // A run may complete up to kEpsilon early, which leaves _elapsed slightly below 0 after the
    // subtraction.
    _inner->advanceTo(std::max(0.0, _elapsed), false);
}

bool RepeatForever::describeRun(ActionSpan& span) const {
    // The first step has to go through step(), which counts it as time 0 whatever dt is.
    if (_firstTick || !_target || !_innerRunning) return false;
    const double length = lengthOf(_inner);
    // The bound of step()'s loop; runs of no length restart every step.
    if (length <= kEpsilon) return false;
    // The offset is 0 because _elapsed already counts from the start of the current run.
    return span.push(length - kEpsilon, 0.0) && _inner->describeSpan(span);
}

}  // namespace engine
