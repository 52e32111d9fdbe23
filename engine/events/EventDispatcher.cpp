/*
 * Gives the engine a dispatcher that links and accepts calls without acting on them. Adding,
 * removing, pausing and dispatching have empty bodies, so no listener is stored or called.
 */
#include "events/EventDispatcher.h"

#include <vector>

namespace engine {

// Placeholder: the full dispatcher replaces this file.
struct EventDispatcher::Impl {
    // Raw pointers, so destroying the vector does not free the listeners.
    std::vector<EventListener*> listeners;
};

EventDispatcher::EventDispatcher() : _impl(new Impl()) {}
EventDispatcher::~EventDispatcher() {
    // Comes before the delete, so that _impl is still valid while this call runs.
    removeAllEventListeners();
    delete _impl;
}
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {}
void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int priority) {}
void EventDispatcher::removeEventListener(EventListener* l) {}
void EventDispatcher::removeEventListenersForTarget(Node* node) {}
void EventDispatcher::pauseEventListenersForTarget(Node* node) {}
void EventDispatcher::resumeEventListenersForTarget(Node* node) {}
void EventDispatcher::removeAllEventListeners() {}
// Constant, because the add methods above store nothing.
std::size_t EventDispatcher::listenerCount() const { return 0; }
void EventDispatcher::dispatchTouchBegan(int, const Vec2&) {}
void EventDispatcher::dispatchTouchMoved(int, const Vec2&) {}
void EventDispatcher::dispatchTouchEnded(int, const Vec2&) {}
void EventDispatcher::dispatchTouchCancelled(int, const Vec2&) {}
void EventDispatcher::dispatchKeyPressed(EventKeyboard::KeyCode) {}
void EventDispatcher::dispatchKeyReleased(EventKeyboard::KeyCode) {}

}  // namespace engine
