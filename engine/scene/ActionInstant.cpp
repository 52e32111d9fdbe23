/*
 * Changes a node or calls a function in one go. The work sits in update(), which ignores t and is
 * reached from ActionInstant::step() or, inside a composite, through advanceTo(). Those that use
 * _target do so without a null test, so startWithTarget() must have run with a node. The create()
 * functions return autoreleased actions, which a caller has to retain to keep.
 */
#include "scene/ActionInstant.h"

#include "scene/Node.h"

namespace engine {

namespace {
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}
}  // namespace

CallFunc* CallFunc::create(std::function<void()> function) {
    // Refused here because calling an empty std::function in update() would throw.
    if (!function) return nullptr;
    auto* a = new CallFunc();
    a->_function = std::move(function);
    return autoreleased(a);
}

void CallFunc::update(float) { _function(); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    if (!function) return nullptr;
    auto* a = new CallFuncN();
    a->_function = std::move(function);
    return autoreleased(a);
}

void CallFuncN::update(float) { _function(_target); }

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->_position = position;
    return autoreleased(a);
}

void Place::update(float) { _target->setPosition(_position); }

Show* Show::create() { return autoreleased(new Show()); }
void Show::update(float) { _target->setVisible(true); }

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(float) { _target->setVisible(false); }

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }
// Reads the visibility when it runs, not when it starts, so two toggles in a row leave the node as
// it was.
void ToggleVisibility::update(float) { _target->setVisible(!_target->isVisible()); }

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->_cleanup = cleanup;
    return autoreleased(a);
}

void RemoveSelf::update(float) { _target->removeFromParentAndCleanup(_cleanup); }

}  // namespace engine
