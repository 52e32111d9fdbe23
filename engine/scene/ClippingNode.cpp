/*
 * Builds clipping nodes through one shared rectangle overload, and picks the active clip on
 * request, with a stencil node taking precedence over the stored rectangle.
 */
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

ClippingNode* ClippingNode::create(DrawNode* stencil) {
    ClippingNode* node = create(Rect::ZERO);
    if (node) node->setStencil(stencil);
    return node;
}

Rect ClippingNode::getClipRect() const {
    if (!_stencilNode) return _stencil;
    // Worked out on every call, so later changes to the stencil's polygons or transform show up
    // without another setStencil.
    return _stencilNode->getNodeToParentTransform().applyToRect(_stencilNode->getPolygonBounds());
}

}  // namespace engine
