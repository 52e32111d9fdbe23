/*
 * Walks the node tree depth first, carrying a world transform down by argument, and issues a
 * Renderer call for whatever each node shows. A frame enters at renderFrame, which brackets the
 * walk with beginFrame and endFrame; visit then recurses, handing a node's own look to drawSelf
 * and a transition to drawTransition, which calls back into visit for the scenes involved. The
 * design size is the one piece of state the pass itself keeps between calls, and the full-screen
 * effects measure themselves by it. Clips and layers are opened and closed in pairs within a
 * single method, so they nest as the recursion does.
 */
#include "render/RenderPass.h"

#include <algorithm>
#include <cmath>

#include "render/QuadGeometry.h"
#include "scene/ClippingNode.h"
#include "scene/LayerColor.h"
#include "scene/Node.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "text/Label.h"

namespace engine {

namespace {

// Clamping comes before scaling, so the cast cannot wrap; 0.5 gives 127.5, which rounds to 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// Expects `t` within 0..1, which keeps each channel between its two ends and so inside a byte: 200
// towards 100 at 0.25 gives 175.
Color4B lerp(const Color4B& a, const Color4B& b, float t) {
    auto mix = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return Color4B(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
}

AffineTransform translation(float x, float y) {
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t;
}

// With a zero vector the direction falls back to (0, -1): reach is 0.5, the top corners project to
// -0.5 and get the start colour, the bottom ones to 0.5 and get the end. A (1, -1) vector gives
// top-left the start, bottom-right the end and the other two corners an even mix.
void drawGradient(Renderer& renderer, const LayerGradient& layer, const AffineTransform& world) {
    const Size& size = layer.getContentSize();
    Quad quad = rectQuad(Rect(Vec2::ZERO, size), world, Color4B::WHITE);
    // Each corner's place along the vector, measured on the unit square so the vector
    // means the same whatever the layer's size; the extreme corners get the pure ends.
    Vec2 dir = layer.getVector();
    const float len = dir.length();
    dir = len > 0.f ? dir / len : Vec2(0.f, -1.f);
    static constexpr Vec2 kCorners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    float reach = 0.f;
    // The corners are symmetric about the centre, so the smallest projection is -reach and the
    // fraction below stays within 0..1.
    for (const Vec2& c : kCorners) reach = std::max(reach, c.x * dir.x + c.y * dir.y);
    const Color4B start = layer.getDisplayedStartColor(), end = layer.getDisplayedEndColor();
    for (std::size_t i = 0; i < 4; ++i) {
        const float along = kCorners[i].x * dir.x + kCorners[i].y * dir.y;
        quad.v[i].color = lerp(start, end, reach > 0.f ? (along + reach) / (2.f * reach) : 0.f);
    }
    renderer.drawQuad(nullptr, quad, Blend::Alpha);
}

}  // namespace

// The design size is stored before any visit, since transitions size their effects by it. With
// both nodes null the frame is still begun and ended.
void RenderPass::renderFrame(const Node* root, const FrameSetup& setup, const Node* overlay) {
    _designSize = setup.designSize;
    _renderer.beginFrame(setup);
    if (root) visit(*root, AffineTransform::IDENTITY);
    if (overlay) visit(*overlay, AffineTransform::IDENTITY);
    _renderer.endFrame();
}

void RenderPass::visit(const Node& node, const AffineTransform& parentTransform) {
    if (!node.isVisible()) return;
    const AffineTransform world = parentTransform.concat(node.getNodeToParentTransform());

    // Returns before the child loops and drawSelf: a transition's picture comes wholly from
    // drawTransition.
    if (const auto* transition = dynamic_cast<const TransitionScene*>(&node)) {
        drawTransition(*transition, world);
        return;
    }
    const auto* clipper = dynamic_cast<const ClippingNode*>(&node);
    const bool clips = clipper && clipper->isClippingEnabled();
    // Pushed ahead of the negative-z children too, so they are clipped like the rest.
    if (clips) _renderer.pushClip(world.applyToRect(clipper->getClipRect()));

    const auto& children = node.getChildren();
    std::size_t i = 0;
    // Relies on children being sorted by z. The index carries on into the second loop, so z values
    // -2, -1, 0, 3 put two children behind the node and two in front, each visited once.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visit(*children[i], world);
    // A clipping node's own look is its stencil, which draws nothing.
    if (!clipper) drawSelf(node, world);
    for (; i < children.size(); ++i) visit(*children[i], world);

    if (clips) _renderer.popClip();
}

void RenderPass::drawSelf(const Node& node, const AffineTransform& world) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
        PictureCorners picture;
        if (spritePicture(*sprite, picture)) {
            const Blend blend = sprite->getBlendMode() == Sprite::BlendMode::Additive ? Blend::Additive : Blend::Alpha;
            _renderer.drawQuad(sprite->getTexture(), toQuad(picture, world, displayedColorOf(node)), blend);
        }
    } else if (const auto* label = dynamic_cast<const Label*>(&node)) {
        if (!label->getLines().empty()) _renderer.drawLabel(*label, world, displayedColorOf(node));
    } else if (const auto* gradient = dynamic_cast<const LayerGradient*>(&node)) {
        // Tested before LayerColor, so a node matching both types is drawn as a gradient rather
        // than a flat fill.
        drawGradient(_renderer, *gradient, world);
    } else if (dynamic_cast<const LayerColor*>(&node)) {
        _renderer.drawQuad(nullptr, rectQuad(Rect(Vec2::ZERO, node.getContentSize()), world, displayedColorOf(node)),
                           Blend::Alpha);
    }
    // Runs whichever branch was taken, even when a sprite has no picture, and after it, so custom
    // drawing lands on top.
    node.draw(_renderer, world);
}

void RenderPass::drawTransition(const TransitionScene& transition, const AffineTransform& world) {
    const Scene* in = transition.getInScene();
    const Scene* out = transition.getOutScene();
    const float p = transition.getProgress();
    const Rect screen(Vec2::ZERO, _designSize);
    switch (transition.getKind()) {
        case TransitionScene::Kind::Fade: {
            // Out to the colour in the first half, in from it in the second.
            const Scene* shown = p < 0.5f ? out : in;
            if (shown) visit(*shown, world);
            // Cover peaks at 1 when p is 0.5, exactly where the shown scene switches, so an opaque
            // colour hides the swap; at p 0.25 or 0.75 it is 0.5.
            const float cover = p < 0.5f ? p * 2.f : (1.f - p) * 2.f;
            const auto* fade = dynamic_cast<const TransitionFade*>(&transition);
            const Color3B color = fade ? fade->getFadeColor() : Color3B::BLACK;
            _renderer.drawQuad(nullptr, rectQuad(screen, world, Color4B(color, toByte(cover))), Blend::Alpha);
            break;
        }
        case TransitionScene::Kind::SlideInFromTop:
            if (out) visit(*out, world);
            // The offset is applied inside `world`, with y pointing up: at p 0.25 and a height of
            // 768 the new scene sits 576 units above its place.
            if (in) visit(*in, world.concat(translation(0.f, (1.f - p) * _designSize.height)));
            break;
        case TransitionScene::Kind::FadeDownTiles:
            drawFadeDown(transition, world, p);
            break;
    }
}

void RenderPass::drawFadeDown(const TransitionScene& transition, const AffineTransform& world, float progress) {
    // The old scene is drawn once into a layer and shown tile by tile over the new one;
    // each tile shrinks about its centre and fades as its row's turn comes.
    const Scene* out = transition.getOutScene();
    if (out) {
        // The layer has to be closed before the new scene is visited, or that scene would be drawn
        // into it as well.
        _renderer.beginLayer();
        visit(*out, world);
        _renderer.endLayer();
    }
    if (const Scene* in = transition.getInScene()) visit(*in, world);
    // Without an old scene or a usable area there are no tiles, and the new scene stands alone.
    if (!out || _designSize.width <= 0.f || _designSize.height <= 0.f) return;
    const float w = _designSize.width, h = _designSize.height;
    // Cell edges from the grid itself, so neighbouring cells share them exactly.
    auto edgeX = [w](int col) { return w * static_cast<float>(col) / kFadeDownColumns; };
    // Rows count down while y runs up: with a height of 768, row 0 starts at 768, row 1 at 704,
    // and edge 12 is 0.
    auto edgeY = [h](int rowFromTop) { return h - h * static_cast<float>(rowFromTop) / kFadeDownRows; };
    for (int row = 0; row < kFadeDownRows; ++row) {
        const float gone = fadeDownTileProgress(row, progress);
        if (gone >= 1.f) continue;
        const float top = edgeY(row), bottom = edgeY(row + 1);
        const float v0 = static_cast<float>(row) / kFadeDownRows, v1 = static_cast<float>(row + 1) / kFadeDownRows;
        const float shrinkY = (top - bottom) * gone / 2.f;
        for (int col = 0; col < kFadeDownColumns; ++col) {
            const float left = edgeX(col), right = edgeX(col + 1);
            const float shrinkX = (right - left) * gone / 2.f;
            // The tile shows its whole cell of the layer, squeezed about the cell's centre.
            const Rect tile(left + shrinkX, bottom + shrinkY, right - left - 2.f * shrinkX,
                            top - bottom - 2.f * shrinkY);
            // Size and opacity fall together: at gone 0.5 a tile has half its width and height and
            // an alpha of 128.
            Quad quad = rectQuad(tile, world, Color4B(255, 255, 255, toByte(1.f - gone)));
            const float u0 = static_cast<float>(col) / kFadeDownColumns;
            const float u1 = static_cast<float>(col + 1) / kFadeDownColumns;
            // Replaces the whole-texture coordinates from rectQuad. v grows downwards, so the
            // bottom corners take the larger v1.
            quad.v[0].uv = Vec2(u0, v1);
            quad.v[1].uv = Vec2(u1, v1);
            quad.v[2].uv = Vec2(u0, v0);
            quad.v[3].uv = Vec2(u1, v0);
            _renderer.drawLayer(quad, Blend::Alpha);
        }
    }
}

// Rows outside the grid count as the nearest edge row. At progress 0.75 the bottom row gives 1.5 -
// 1 = 0.5, and at 1 it is just gone. The division needs a grid of at least two rows.
float fadeDownTileProgress(int row, float progress) {
    const float fromTop = static_cast<float>(std::clamp(row, 0, kFadeDownRows - 1)) / (kFadeDownRows - 1);
    return std::clamp(2.f * progress - fromTop, 0.f, 1.f);
}

// The smaller ratio wins, so the whole frame fits and the spare room is split evenly: 1000 x 500
// in 1920 x 1080 scales by 1.92 to 1920 x 960, offset 60 down. Empty sizes keep the default scale
// of 1, so toFrame never divides by zero.
FrameFit fitFrame(const Size& frameSize, int outputWidth, int outputHeight) {
    FrameFit fit;
    if (frameSize.width <= 0.f || frameSize.height <= 0.f || outputWidth <= 0 || outputHeight <= 0) return fit;
    const float ow = static_cast<float>(outputWidth), oh = static_cast<float>(outputHeight);
    fit.scale = std::min(ow / frameSize.width, oh / frameSize.height);
    fit.offset = Vec2((ow - frameSize.width * fit.scale) / 2.f, (oh - frameSize.height * fit.scale) / 2.f);
    return fit;
}

}  // namespace engine
