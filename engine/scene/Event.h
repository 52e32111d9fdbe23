/*
 * Carries one input event through its handlers: the dispatcher makes one per dispatch, sets the
 * current target before each call, and checks afterwards whether the handler stopped it.
 */
#pragma once
#include <vector>

namespace engine {

class Node;
class Touch;

class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type type) : _type(type) {}
    virtual ~Event() = default;
    Type getType() const { return _type; }
    // Only raises a flag, which nothing lowers again; the handler that calls it still runs to its
    // end.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the listener being called.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* n) { _currentTarget = n; }

private:
    Type _type;
    bool _stopped = false;
    // Not retained here, and null while a fixed-priority listener is being called, so handlers
    // must check before using it.
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    explicit EventTouch(EventCode code) : Event(Type::Touch), _code(code) {}
    EventCode getEventCode() const { return _code; }

private:
    EventCode _code;
};

class EventKeyboard : public Event {
public:
    // Android key codes as the host reports them; the back key is 6.
    enum class KeyCode : int { KEY_NONE = 0, KEY_BACK = 6, KEY_ESCAPE = 6, KEY_ENTER = 35, KEY_SPACE = 59 };
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::Keyboard), _code(code), _pressed(pressed) {}
    KeyCode getKeyCode() const { return _code; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _code;
    bool _pressed;
};

}  // namespace engine
