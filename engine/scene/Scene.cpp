/*
 * Builds the root node of a screen: create returns an autoreleased scene or null, and init sizes
 * it to the visible area with a middle anchor that positioning ignores.
 */
#include "scene/Scene.h"

#include "base/Services.h"

namespace engine {

Scene* Scene::create() {
    auto* s = new Scene();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Services::get().getVisibleSize());
    return true;
}

}  // namespace engine
