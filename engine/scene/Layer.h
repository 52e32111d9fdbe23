#pragma once
#include "scene/Event.h"
#include "scene/Node.h"

namespace engine {

class Touch;

// A full-screen node at (0, 0), placed by its lower-left corner. Screens override its
// input handlers and bind them to listeners (see listenToInput()).
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    std::string getDescription() const override { return "Layer"; }

    virtual bool onTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void onTouchMoved(Touch* touch, Event* event) {}
    virtual void onTouchEnded(Touch* touch, Event* event) {}
    virtual void onTouchCancelled(Touch* touch, Event* event) {}
    virtual void onKeyPressed(EventKeyboard::KeyCode code, Event* event) {}
    virtual void onKeyReleased(EventKeyboard::KeyCode code, Event* event) {}

    // Adds a one-by-one touch listener (swallowing as asked) and a keyboard listener,
    // both with scene-graph priority on this layer, calling the handlers above.
    void listenToInput(bool swallowTouches = true, bool touches = true, bool keys = true);
};

}  // namespace engine
