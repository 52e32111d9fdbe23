/*
 * Builds an autoreleased node sized to the director's visible area, read once in init; a failed
 * init deletes it and yields null.
 */
#include "nodes/Layer.h"

#include "base/Director.h"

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
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

}  // namespace engine
