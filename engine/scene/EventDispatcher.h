#pragma once
// Delivers touches and keys to listeners. Listeners with scene-graph priority follow
// their node: they hear events only while the node is running in the running scene
// and are served topmost-drawn first. A one-by-one touch listener that claims a touch
// (began returns true) alone gets its moves and end; with swallowing on, no later
// listener sees the touch. Keys go to every listener. Nothing is delivered while a
// scene transition runs.
//
// The dispatcher retains its listeners and, for scene-graph listeners, their nodes
// (as the scheduler and the action manager retain their targets): a node's cleanup()
// removes its listeners. Serving order is worked out at each dispatch from the tree.

#include <cstdint>
#include <vector>

#include "base/Types.h"
#include "scene/Event.h"
#include "scene/EventListener.h"

namespace engine {

class Node;

// Takes input ahead of every listener, transitions or not (a message box over the scene).
class InputCapture {
public:
    // True: the event is taken, and no listener hears it.
    virtual bool captureTouch(EventTouch::EventCode code, int id, const Vec2& location) = 0;
    virtual bool captureKey(EventKeyboard::KeyCode code, bool pressed) = 0;

protected:
    ~InputCapture() = default;
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower priority values are served first, after all scene-graph listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    std::size_t listenerCount() const;
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Null: none.
    void setInputCapture(InputCapture* capture) { _capture = capture; }

    // Input entry points, in design coordinates (the window and the test harness call them).
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    void dispatchKeyPressed(EventKeyboard::KeyCode code);
    void dispatchKeyReleased(EventKeyboard::KeyCode code);

    // One input, one action: a handler that acts on an input claims the frame the input
    // came in; a handler of any other input of that frame then finds the frame taken and
    // leaves it alone, so two taps, or a tap and the back key, never both act. Inputs of
    // later frames are free again. True when the frame was free or is already this input's;
    // outside a dispatch (a timer, a test calling a handler) always true, claiming nothing.
    bool claimInputFrame();
    // Whether claimInputFrame() would succeed, without claiming.
    bool isInputFrameFree() const;

private:
    // Moves, ends and cancels go to the listeners that claimed the touch, in claim order.
    void deliverToClaimers(int id, const Vec2& location, EventTouch::EventCode code);

    struct Impl;
    Impl* _impl;
    bool _enabled = true;
    InputCapture* _capture = nullptr;
    // Every dispatched event is a new input; a claim holds for the clock's value, which
    // moves on every frame.
    std::uint64_t _input = 0;
    int _dispatching = 0;
    bool _claimed = false;
    std::uint64_t _claimInput = 0;
    double _claimTime = 0.0;
};

}  // namespace engine
