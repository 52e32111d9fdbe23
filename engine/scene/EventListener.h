/*
 * Holds a receiver's callbacks together with the state that decides whether it may be called. A
 * listener is created, given its callbacks and added to the dispatcher, which then sets its node,
 * priority, registered and paused state. It is called only while registered, enabled and not
 * paused.
 */
#pragma once
#include <functional>

#include "base/Ref.h"
#include "scene/Event.h"

namespace engine {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard };
    Type getType() const { return _type; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Set by the dispatcher.
    Node* getAssociatedNode() const { return _node; }
    void setAssociatedNode(Node* node) { _node = node; }
    bool isPaused() const { return _paused; }
    void setPaused(bool paused) { _paused = paused; }
    bool isRegistered() const { return _registered; }
    void setRegistered(bool registered) { _registered = registered; }
    int getFixedPriority() const { return _fixedPriority; }
    // Does not move a listener already added: the dispatcher places it by priority on insertion
    // and relies on that order staying sorted.
    void setFixedPriority(int p) { _fixedPriority = p; }

protected:
    // The dispatcher casts to the subclass by this type alone, so each subclass must pass its own.
    explicit EventListener(Type type) : _type(type) {}

private:
    Type _type;
    bool _enabled = true;
    bool _paused = true;
    bool _registered = false;
    int _fixedPriority = 0;
    // A plain pointer; the dispatcher retains the node while the listener is registered with it.
    Node* _node = nullptr;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create() {
        auto* l = new EventListenerTouchOneByOne();
        l->autorelease();
        return l;
    }
    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }

    // Without this callback a listener can claim no touch, so its other three are never reached.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool _swallow = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create() {
        auto* l = new EventListenerKeyboard();
        l->autorelease();
        return l;
    }
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace engine
