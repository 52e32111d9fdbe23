#pragma once
// Actions that take time: movement, scale, rotation, jumps, fades and tints, delays, and
// the composites that chain (Sequence), combine (Spawn) and repeat them.
//
// create() returns an autoreleased action, or nullptr on bad arguments (a non-finite
// duration, a missing inner action). Negative durations count as zero.
//
// Relative actions (MoveBy, JumpBy, RotateBy) move on from wherever the node is: what
// someone else changed since their previous step is kept, so two of them on one node add
// up. Absolute actions (MoveTo, ScaleTo, FadeTo...) land exactly on their end value.
//
// An action object runs on one target at a time; build a new one for each node.

#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "base/Types.h"
#include "scene/Action.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool describeSpan(ActionSpan& span) const override;
    void leaveSpan(ActionSpan& span) override;

protected:
    struct Motion {
        Vec2 delta;
        Vec2 start;
        Vec2 previous;  // where our last step put the node
    };
    static void advance(Motion& m, Node* target, float t);
    Motion _motion;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool describeSpan(ActionSpan& span) const override;

protected:
    struct Path {
        Vec2 start;
        Vec2 end;
    };
    static void advance(Path& p, Node* target, float t);
    Path _path;
};

// Hops `jumps` times of `height` while moving by `delta`; relative like MoveBy.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta;
    float _height = 0.f;
    int _jumps = 0;
    Vec2 _start;
    Vec2 _previous;
};

class JumpTo : public ActionInterval {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _start;
    Vec2 _end;
    float _height = 0.f;
    int _jumps = 0;
};

class ScaleTo : public ActionInterval {
public:
    // Both axes to `scale`.
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool describeSpan(ActionSpan& span) const override;

protected:
    struct Scaling {
        float startX = 1.f, startY = 1.f;
        float endX = 1.f, endY = 1.f;
    };
    static void advance(Scaling& s, Node* target, float t);
    Scaling _scaling;
};

// Scales to the node's scale at the start times the factor.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    bool describeSpan(ActionSpan& span) const override;

protected:
    float _factorX = 1.f, _factorY = 1.f;
};

// Turns to `degrees` from the current rotation, without wrapping: it ends on exactly
// that value, however many turns away it is.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool describeSpan(ActionSpan& span) const override;

protected:
    struct Turn {
        float start = 0.f;
        float end = 0.f;
    };
    static void advance(Turn& turn, Node* target, float t);
    Turn _turn;
};

// Adds `degrees` to the rotation; relative like MoveBy.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool describeSpan(ActionSpan& span) const override;
    void leaveSpan(ActionSpan& span) override;

protected:
    struct Turn {
        float delta = 0.f;
        float start = 0.f;
        float previous = 0.f;
    };
    static void advance(Turn& turn, Node* target, float t);
    Turn _turn;
};

// Node::setOpacity from the opacity at the start to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _start = 255;
    uint8_t _end = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

// Node::setColor from the colour at the start to the given one.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B _start;
    Color3B _end;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool describeSpan(ActionSpan& span) const override;

private:
    struct Nothing {};
    static void advance(Nothing&, Node*, float) {}
};

// Runs its steps strictly one after the other; its duration is their sum. A step that
// completes during a frame hands the rest of the frame's time to the following steps,
// so instant steps right after it run in that same frame. A callback step may stop,
// restart or remove the sequence's target: no further step runs then.
class Sequence : public ActionInterval {
public:
    // nullptr when any step is null; an empty list makes a sequence that does nothing.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Actions>
        requires(sizeof...(Actions) > 0 && (std::is_convertible_v<Actions, FiniteTimeAction*> && ...))
    static Sequence* create(Actions... actions) {
        return create({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void advanceTo(double seconds, bool finished) override;
    bool describeSpan(ActionSpan& span) const override;

private:
    struct Step {
        FiniteTimeAction* action;  // retained
        double start;
        double end;
    };
    std::vector<Step> _steps;
    // Steps from here on complete only on the final call: the last timed step may be
    // driven past its end by easing, and the instants after it belong to the very end.
    std::size_t _firstAtEnd = 0;
    std::size_t _current = 0;
    bool _currentStarted = false;
};

// Runs its actions together; its duration is the longest one's. The shorter ones finish
// and stay at their end.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Actions>
        requires(sizeof...(Actions) > 0 && (std::is_convertible_v<Actions, FiniteTimeAction*> && ...))
    static Spawn* create(Actions... actions) {
        return create({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void advanceTo(double seconds, bool finished) override;
    // Parts run side by side: never a single leaf.
    bool describeSpan(ActionSpan&) const override { return false; }

private:
    struct Part {
        FiniteTimeAction* action;  // retained
        bool running = false;
    };
    std::vector<Part> _parts;
};

// Runs its action `times` times in a row, each run exact, leftover time carried into
// the next run. Zero times does nothing.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void advanceTo(double seconds, bool finished) override;
    bool describeSpan(ActionSpan& span) const override;
    unsigned getTimes() const { return _times; }

private:
    FiniteTimeAction* _inner = nullptr;  // retained
    unsigned _times = 0;
    unsigned _cycle = 0;
    bool _innerRunning = false;
};

// Repeats its action until stopped; never done. An inner action of no length runs once
// per step, so it cannot spin within a frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    bool describeRun(ActionSpan& span) const override;
    ActionInterval* getInnerAction() const { return _inner; }

private:
    ActionInterval* _inner = nullptr;  // retained; _elapsed counts within its current run
    bool _innerRunning = false;
};

}  // namespace engine
