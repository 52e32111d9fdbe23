/*
 * Records rendering requests as a list of entries instead of drawing them. Draw, clip and layer
 * calls go through record, which stamps an entry with the clip and layer state of that moment; the
 * caller then fills in the rest. beginFrame resets this state, so the list covers a single frame.
 */
#include "render/NullRenderer.h"

#include <algorithm>
#include <iterator>

#include "render/QuadGeometry.h"
#include "text/Label.h"

namespace engine {

namespace {
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y0 = std::max(a.getMinY(), b.getMinY()), y1 = std::min(a.getMaxY(), b.getMaxY());
    // Rectangles that do not meet give a size of zero, not a negative one.
    return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
}
}  // namespace

void NullRenderer::beginFrame(const FrameSetup& setup) {
    _setup = setup;
    _calls.clear();
    _clips.clear();
    _layerDepth = 0;
    ++_framesBegun;
}

// The reference points into _calls, so it is good only until the next call is recorded.
DrawCall& NullRenderer::record(DrawCall::Kind kind) {
    DrawCall call;
    call.kind = kind;
    call.clipInForce = _clips.empty() ? Rect(Vec2::ZERO, _setup.designSize) : _clips.back();
    call.inLayer = _layerDepth > 0;
    _calls.push_back(std::move(call));
    return _calls.back();
}

void NullRenderer::drawQuad(const Texture2D* texture, const Quad& quad, Blend blend) {
    DrawCall& call = record(DrawCall::Kind::Quad);
    call.texture = texture;
    call.quad = quad;
    call.blend = blend;
}

void NullRenderer::drawLabel(const Label& label, const AffineTransform& transform, const Color4B& tint) {
    DrawCall& call = record(DrawCall::Kind::Label);
    call.label = &label;
    call.text = label.getString();
    call.quad = rectQuad(Rect(Vec2::ZERO, label.getContentSize()), transform, tint);
}

void NullRenderer::pushClip(const Rect& worldRect) {
    const Rect outer = _clips.empty() ? Rect(Vec2::ZERO, _setup.designSize) : _clips.back();
    // Cut by the outer clip, so nesting can only narrow. Pushed before recording, so the entry
    // shows the new clip.
    _clips.push_back(intersect(outer, worldRect));
    record(DrawCall::Kind::PushClip).clipRect = worldRect;
}

void NullRenderer::popClip() {
    // An unmatched pop is recorded but leaves the stack empty.
    if (!_clips.empty()) _clips.pop_back();
    record(DrawCall::Kind::PopClip);
}

void NullRenderer::beginLayer() {
    // Recorded before the depth rises, while endLayer records after it falls, so an outermost pair
    // is marked as outside the layer.
    record(DrawCall::Kind::BeginLayer);
    ++_layerDepth;
}

void NullRenderer::endLayer() {
    if (_layerDepth > 0) --_layerDepth;
    record(DrawCall::Kind::EndLayer);
}

void NullRenderer::drawLayer(const Quad& quad, Blend blend) {
    DrawCall& call = record(DrawCall::Kind::Layer);
    call.quad = quad;
    call.blend = blend;
}

std::vector<DrawCall> NullRenderer::callsOf(DrawCall::Kind kind) const {
    std::vector<DrawCall> out;
    std::copy_if(_calls.begin(), _calls.end(), std::back_inserter(out),
                 [kind](const DrawCall& c) { return c.kind == kind; });
    return out;
}

}  // namespace engine
