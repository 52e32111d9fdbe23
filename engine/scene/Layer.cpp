/*
 * Builds a node the size of the visible area and, when asked, routes touch and key events to its
 * virtual handlers. init() registers no listeners; that takes a separate call to listenToInput().
 */
#include "scene/Layer.h"

#include "base/Services.h"
#include "scene/EventDispatcher.h"

namespace engine {

Layer* Layer::create() {
    auto* l = new Layer();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool Layer::init() {
    // Position then refers to the lower-left corner, so the centre anchor set next does not shift
    // the layer in getNodeToParentTransform().
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Services::get().getVisibleSize());
    return true;
}

void Layer::listenToInput(bool swallowTouches, bool touches, bool keys) {
    EventDispatcher* dispatcher = Services::get().getEventDispatcher();
    if (touches) {
        auto* t = EventListenerTouchOneByOne::create();
        t->setSwallowTouches(swallowTouches);
        // The lambdas hold a plain `this` and call virtuals, so overrides are reached;
        // Node::cleanup() removes the listeners by target.
        t->onTouchBegan = [this](Touch* touch, Event* e) { return onTouchBegan(touch, e); };
        t->onTouchMoved = [this](Touch* touch, Event* e) { onTouchMoved(touch, e); };
        t->onTouchEnded = [this](Touch* touch, Event* e) { onTouchEnded(touch, e); };
        t->onTouchCancelled = [this](Touch* touch, Event* e) { onTouchCancelled(touch, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(t, this);
    }
    if (keys) {
        auto* k = EventListenerKeyboard::create();
        k->onKeyPressed = [this](EventKeyboard::KeyCode code, Event* e) { onKeyPressed(code, e); };
        k->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* e) { onKeyReleased(code, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(k, this);
    }
}

}  // namespace engine
