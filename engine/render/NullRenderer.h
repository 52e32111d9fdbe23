#pragma once
// A backend that draws nothing and records every call of the current frame, for tests
// of what the render pass asks for.

#include <string>
#include <vector>

#include "scene/Renderer.h"

namespace engine {

struct DrawCall {
    enum class Kind { Quad, Label, PushClip, PopClip, BeginLayer, EndLayer, Layer };
    Kind kind = Kind::Quad;
    // Quad: its texture (null for colour only).
    const Texture2D* texture = nullptr;
    // Quad and Layer as given; Label: its content rectangle through the transform, every
    // corner coloured with the tint.
    Quad quad;
    Blend blend = Blend::Alpha;
    // Label: the node and its text.
    const Label* label = nullptr;
    std::string text;
    // PushClip: the rectangle asked for; every call: the clip in force after it (the
    // whole design area when none), in design units.
    Rect clipRect;
    Rect clipInForce;
    // Drawn into a layer rather than the output.
    bool inLayer = false;
};

class NullRenderer : public Renderer {
public:
    void beginFrame(const FrameSetup& setup) override;
    void endFrame() override { ++_framesEnded; }
    void drawQuad(const Texture2D* texture, const Quad& quad, Blend blend) override;
    void drawLabel(const Label& label, const AffineTransform& transform, const Color4B& tint) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    void beginLayer() override;
    void endLayer() override;
    void drawLayer(const Quad& quad, Blend blend) override;

    // The calls since the last beginFrame.
    const std::vector<DrawCall>& calls() const { return _calls; }
    // Only the calls of one kind, in order.
    std::vector<DrawCall> callsOf(DrawCall::Kind kind) const;
    const FrameSetup& setup() const { return _setup; }
    int framesBegun() const { return _framesBegun; }
    int framesEnded() const { return _framesEnded; }
    // Open clips and layers: both 0 after a balanced frame.
    std::size_t clipDepth() const { return _clips.size(); }
    int layerDepth() const { return _layerDepth; }

private:
    DrawCall& record(DrawCall::Kind kind);

    std::vector<DrawCall> _calls;
    std::vector<Rect> _clips;
    FrameSetup _setup;
    int _framesBegun = 0;
    int _framesEnded = 0;
    int _layerDepth = 0;
};

}  // namespace engine
