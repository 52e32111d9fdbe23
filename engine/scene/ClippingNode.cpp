#include "scene/ClippingNode.h"

namespace engine {

ClippingNode* ClippingNode::create() { return create(Rect::ZERO); }

ClippingNode* ClippingNode::create(const Rect& stencil) {
    auto* node = new ClippingNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->_stencil = stencil;
    node->autorelease();
    return node;
}

}  // namespace engine
