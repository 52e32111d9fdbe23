#pragma once
// What the render pass draws with. A backend receives quads whose corners are already
// in world space (design units, y up) with their final colours, so it only maps design
// units to pixels and rasterises; the SDL backend draws, the null backend records.

#include <array>

#include "base/Types.h"

namespace engine {

class Label;
class Texture2D;

enum class Blend {
    // Straight-alpha "over": what pictures and text use.
    Alpha,
    // Adds the source (times its alpha) to what is there: glows and particles.
    Additive,
};

struct Vertex {
    Vec2 position;  // world, design units, y up
    Color4B color;  // multiplies the texture; straight alpha
    Vec2 uv;        // texture coordinates, 0..1 from the texture's top-left
};

// Corners bottom-left, bottom-right, top-left, top-right of the quad's own space; drawn
// as the triangles (0, 1, 2) and (2, 1, 3).
struct Quad {
    std::array<Vertex, 4> v;
};

struct FrameSetup {
    // The design area being drawn (the visible size).
    Size designSize{1366.f, 768.f};
    // Where the design area lands on the output, in pixels, y down from the top.
    Rect viewport{0.f, 0.f, 1366.f, 768.f};
    Color4B clearColor = Color4B::BLACK;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame(const FrameSetup& setup) = 0;
    // Everything asked for since beginFrame has reached the output.
    virtual void endFrame() = 0;

    // A null texture draws the vertex colours alone.
    virtual void drawQuad(const Texture2D* texture, const Quad& quad, Blend blend) = 0;
    // The label's text fills its content rectangle, (0, 0) to its content size in the
    // label's own space, placed by `transform`; `tint` multiplies the rasterised text.
    virtual void drawLabel(const Label& label, const AffineTransform& transform, const Color4B& tint) = 0;

    // Later draws are clipped to `worldRect` (design units) within the clip in force.
    virtual void pushClip(const Rect& worldRect) = 0;
    virtual void popClip() = 0;

    // Draws between beginLayer and endLayer go to an offscreen copy of the design area,
    // cleared to transparent, instead of the output.
    virtual void beginLayer() = 0;
    virtual void endLayer() = 0;
    // Draws a piece of the last layer through `quad`, whose uv are design points
    // normalised over the design area (0, 0 at its top-left).
    virtual void drawLayer(const Quad& quad, Blend blend) = 0;
};

}  // namespace engine
