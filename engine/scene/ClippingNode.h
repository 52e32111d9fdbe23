#pragma once
// A node whose children are drawn clipped to a rectangle in its own space (its
// stencil). The stencil itself draws nothing. Clipping is done with a scissor
// rectangle, so a rotated clipping node clips to its stencil's upright bounds on screen.
//
// The stencil may instead be a draw node's polygons, placed by the draw node's own
// transform within the clipping node: the children are then clipped to the polygons'
// upright bounds, which is exact for the upright rectangles such windows are.

#include "base/Ref.h"
#include "scene/DrawNode.h"
#include "scene/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    // No stencil yet: an empty rectangle, so nothing of the children shows.
    static ClippingNode* create();
    static ClippingNode* create(const Rect& stencil);
    static ClippingNode* create(DrawNode* stencil);

    void setStencilRect(const Rect& stencil) { _stencil = stencil; }
    const Rect& getStencilRect() const { return _stencil; }
    // Held by the clipping node, not one of its children; null goes back to the rectangle.
    void setStencil(DrawNode* stencil) { _stencilNode = stencil; }
    DrawNode* getStencil() const { return _stencilNode.get(); }
    // The clip in the clipping node's own space: the draw node's polygon bounds when it
    // has one, else the rectangle.
    Rect getClipRect() const;
    // Off: the children are drawn unclipped.
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    bool isClippingEnabled() const { return _clippingEnabled; }

    std::string getDescription() const override { return "ClippingNode"; }

protected:
    ClippingNode() = default;

private:
    Rect _stencil;
    RefPtr<DrawNode> _stencilNode;
    bool _clippingEnabled = true;
};

}  // namespace engine
