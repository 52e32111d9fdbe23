#pragma once
// Actions that happen at once, on their first step (or when a sequence reaches them).

#include <functional>

#include "base/Types.h"
#include "scene/Action.h"

namespace engine {

// The callback may stop the target's actions, remove the target, start new actions
// (they take their first step on the next frame) or change the scene.
class CallFunc : public ActionInstant {
public:
    // nullptr for an empty function.
    static CallFunc* create(std::function<void()> function);
    void update(float t) override;

private:
    std::function<void()> _function;
};

// As CallFunc, given the target.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    void update(float t) override;

private:
    std::function<void(Node*)> _function;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;

private:
    Vec2 _position;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
};

// Removes the target from its parent; with cleanup (the default) that also stops the
// target's actions, this one's sequence included.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

private:
    bool _cleanup = true;
};

}  // namespace engine
