#pragma once
// The render pass: walks a scene graph and turns it into draws on a Renderer. It only
// reads the nodes (caches of rasterised text and uploaded textures live in the backend).
//
// Order: a node's children of negative z, then the node itself, then its other
// children, each list in the node's own order (z, then the order of adding). Invisible
// nodes are skipped with their subtrees. Colours are the cascaded displayed colour and
// opacity. Clipping nodes clip their children; transitions draw both of their scenes.

#include "base/Types.h"
#include "scene/Renderer.h"

namespace engine {

class Node;
class TransitionScene;

class RenderPass {
public:
    explicit RenderPass(Renderer& renderer) : _renderer(renderer) {}

    // A whole frame: cleared to the setup's colour, then `root` (may be null) drawn, then
    // `overlay` (may be null) over it.
    void renderFrame(const Node* root, const FrameSetup& setup, const Node* overlay = nullptr);
    // `node` and its subtree under `parentTransform`, inside a frame begun by the caller.
    void visit(const Node& node, const AffineTransform& parentTransform);

    // The design area full-screen effects cover; renderFrame takes it from its setup.
    void setDesignSize(const Size& size) { _designSize = size; }
    const Size& getDesignSize() const { return _designSize; }
    Renderer& renderer() const { return _renderer; }

private:
    void drawSelf(const Node& node, const AffineTransform& world);
    void drawTransition(const TransitionScene& transition, const AffineTransform& world);
    void drawFadeDown(const TransitionScene& transition, const AffineTransform& world, float progress);

    Renderer& _renderer;
    Size _designSize{1366.f, 768.f};
};

// The fade-down transition's grid, and how far the tile in `row` (0 at the top) has
// gone at `progress`: 0 whole, 1 gone. The top row starts at once and is gone half
// way; the bottom row starts half way.
inline constexpr int kFadeDownColumns = 16;
inline constexpr int kFadeDownRows = 12;
float fadeDownTileProgress(int row, float progress);

// How a view's frame fits an output of another pixel size: scaled uniformly, centred.
struct FrameFit {
    float scale = 1.f;
    Vec2 offset;  // output pixels of the frame's top-left corner
    Vec2 toFrame(const Vec2& outputPixel) const { return (outputPixel - offset) / scale; }
};
FrameFit fitFrame(const Size& frameSize, int outputWidth, int outputHeight);

}  // namespace engine
