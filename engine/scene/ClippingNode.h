#pragma once
// A node whose children are drawn clipped to a rectangle in its own space (its
// stencil). The stencil itself draws nothing. Clipping is done with a scissor
// rectangle, so a rotated clipping node clips to its stencil's upright bounds on screen.

#include "scene/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    // No stencil yet: an empty rectangle, so nothing of the children shows.
    static ClippingNode* create();
    static ClippingNode* create(const Rect& stencil);

    void setStencilRect(const Rect& stencil) { _stencil = stencil; }
    const Rect& getStencilRect() const { return _stencil; }
    // Off: the children are drawn unclipped.
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    bool isClippingEnabled() const { return _clippingEnabled; }

    std::string getDescription() const override { return "ClippingNode"; }

protected:
    ClippingNode() = default;

private:
    Rect _stencil;
    bool _clippingEnabled = true;
};

}  // namespace engine
