/*
 * Turns one frame's draw calls into a flat list of SDL operations and plays that list back.
 * Recording runs the render pass on a null renderer, resolves each picture and label to an
 * uploaded texture, converts corners and clips to output pixels, and appends to `_ops`; replaying
 * walks the list and does no lookups or conversions. The operations hold bare texture pointers, so
 * an upload has to live as long as the list that names it. That is why stale uploads are dropped
 * only once the new list is complete.
 */
#include "RawFloor.h"

#include <algorithm>
#include <cmath>

#include "render/NullRenderer.h"
#include "render/RenderPass.h"
#include "sprites/Texture2D.h"
#include "text/Label.h"

using namespace engine;

namespace {

// Two triangles that share the diagonal between corners 1 and 2. Each half of the array is one
// whole triangle, which lets replay draw them separately.
constexpr int kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// Expects tightly packed rows of four bytes a pixel, hence the pitch of width * 4. Returns null if
// SDL can't make the texture; otherwise the caller owns it.
SDL_Texture* upload(SDL_Renderer* renderer, int width, int height, const unsigned char* rgba) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// Writes `out` even when it returns false, with sizes held at zero. Rectangles that only touch
// don't overlap: x spans 0 to 10 and 10 to 20 give a width of 0.
bool intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    out = SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return out.w > 0 && out.h > 0;
}

}  // namespace

RawFloor::RawFloor(SDL_Renderer* renderer) : _renderer(renderer) {}

RawFloor::~RawFloor() {
    clearTextures();
    // The layer target is kept from one recording to the next and is not among the keyed uploads,
    // so clearTextures leaves it alone.
    if (_layer) SDL_DestroyTexture(_layer);
}

void RawFloor::clearTextures() {
    for (auto& [key, entry] : _textures)
        if (entry.uploaded) SDL_DestroyTexture(entry.uploaded);
    for (auto& [key, entry] : _labels)
        if (entry.uploaded) SDL_DestroyTexture(entry.uploaded);
    _textures.clear();
    _labels.clear();
    // The operations point at the textures just destroyed, so they must go too.
    _ops.clear();
    _draws = 0;
}

// Finds or makes the upload for a picture and stamps it with the current recording, which saves it
// from dropUnused. A failed upload is stored as null and not tried again while its entry lives.
SDL_Texture* RawFloor::textureFor(const Texture2D* texture) {
    auto it = _textures.find(texture);
    if (it != _textures.end()) {
        it->second.lastUsed = _recording;
        return it->second.uploaded;
    }
    TextureEntry entry;
    entry.lastUsed = _recording;
    entry.texture = const_cast<Texture2D*>(texture);
    const auto& pixels = texture->getPixelsRGBA();
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    // A 64 x 32 picture must bring exactly 8192 bytes; with any other size the upload would read
    // past the buffer or show skewed rows.
    if (!pixels.empty() && pixels.size() == static_cast<std::size_t>(w) * h * 4)
        entry.uploaded = upload(_renderer, w, h, pixels.data());
    return _textures.emplace(texture, std::move(entry)).first->second.uploaded;
}

// Labels are keyed by address without being held, so a new label may turn up at an old address.
// Comparing the look catches that as well as changed text. Density is fixed within a recording, so
// a label drawn twice keeps the texture its first operation points to.
const RawFloor::LabelEntry* RawFloor::labelFor(const Label& label, float density) {
    LabelLook look = lookOf(label, density);
    LabelEntry& entry = _labels[&label];
    entry.lastUsed = _recording;
    if (entry.uploaded && entry.look == look) return &entry;
    if (entry.uploaded) SDL_DestroyTexture(entry.uploaded);
    entry.uploaded = nullptr;
    RgbaImage image;
    if (rasterizeLabel(look, image)) entry.uploaded = upload(_renderer, image.width, image.height, image.pixels.data());
    entry.look = std::move(look);
    return entry.uploaded ? &entry : nullptr;
}

// Flips y, since design space counts upwards and pixels count downwards. Edges are rounded, not
// sizes, so neighbours still meet: at scale 1.5, x from 1 to 3 becomes 2 to 5, and a neighbour
// starting at 3 starts at pixel 5.
SDL_Rect RawFloor::pixelRect(const Rect& r) const {
    const float x0 = _setup.viewport.origin.x + r.getMinX() * _scaleX;
    const float x1 = _setup.viewport.origin.x + r.getMaxX() * _scaleX;
    const float y0 = _setup.viewport.origin.y + (_setup.designSize.height - r.getMaxY()) * _scaleY;
    const float y1 = _setup.viewport.origin.y + (_setup.designSize.height - r.getMinY()) * _scaleY;
    const int ix0 = static_cast<int>(std::lround(x0)), iy0 = static_cast<int>(std::lround(y0));
    return SDL_Rect{ix0, iy0, std::max(0, static_cast<int>(std::lround(x1)) - ix0),
                    std::max(0, static_cast<int>(std::lround(y1)) - iy0)};
}

void RawFloor::addGeometry(SDL_Texture* texture, const Quad& quad, Blend blend, bool fromLayer) {
    if (_clipEmpty) return;
    Op op;
    op.texture = texture;
    op.fromLayer = fromLayer;
    op.blend = blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    SDL_Vertex* v = op.v;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vertex& in = quad.v[i];
        v[i].position.x = _setup.viewport.origin.x + in.position.x * _scaleX;
        v[i].position.y = _setup.viewport.origin.y + (_setup.designSize.height - in.position.y) * _scaleY;
        v[i].color = SDL_Color{in.color.r, in.color.g, in.color.b, in.color.a};
        // SDL_RenderGeometry refuses the whole call if a texture coordinate lies outside 0 to 1.
        v[i].tex_coord = SDL_FPoint{std::clamp(in.uv.x, 0.f, 1.f), std::clamp(in.uv.y, 0.f, 1.f)};
    }
    // The same vertices the pass's backend hands SDL: quads along the pixel grid on whole
    // pixels, so both take the software renderer's same paths.
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    // Copies taken before the rounding below, so the direction test further down uses the exact
    // corners.
    const SDL_FPoint p0 = v[0].position, p1 = v[1].position, p2 = v[2].position, p3 = v[3].position;
    const bool gridAligned = (same(p0.y, p1.y) && same(p2.y, p3.y) && same(p0.x, p2.x) && same(p1.x, p3.x)) ||
                             (same(p0.x, p1.x) && same(p2.x, p3.x) && same(p0.y, p2.y) && same(p1.y, p3.y));
    if (gridAligned)
        for (int i = 0; i < 4; ++i) {
            v[i].position.x = std::round(v[i].position.x);
            v[i].position.y = std::round(v[i].position.y);
        }
    // The layer texture is as large as the output, while the quad's coordinates span just the
    // viewport. With a viewport 1166 wide starting at x 100 on a 1366 output, u 0 becomes 100/1366
    // and u 1 becomes 1266/1366.
    if (fromLayer && _outputW > 0 && _outputH > 0)
        for (std::size_t i = 0; i < 4; ++i) {
            const Vec2& uv = quad.v[i].uv;
            v[i].tex_coord.x = (_setup.viewport.origin.x + uv.x * _setup.viewport.size.width) / _outputW;
            v[i].tex_coord.y = (_setup.viewport.origin.y + uv.y * _setup.viewport.size.height) / _outputH;
        }
    // Compares the screen direction of edge 0-1 with the texture axis it follows. They differ when
    // the picture lies a quarter turn from its texture, for instance when that edge runs down the
    // screen while u changes along it.
    const bool alongX = std::fabs(p1.x - p0.x) > std::fabs(p1.y - p0.y);
    const bool uAlong = std::fabs(v[1].tex_coord.x - v[0].tex_coord.x) > std::fabs(v[1].tex_coord.y - v[0].tex_coord.y);
    op.split = texture && gridAligned && alongX != uAlong;
    _ops.push_back(op);
    ++_draws;
}

void RawFloor::record(const Node* root, const FrameSetup& setup) {
    NullRenderer recorder;
    RenderPass pass(recorder);
    pass.renderFrame(root, setup);

    ++_recording;
    _setup = setup;
    _ops.clear();
    _draws = 0;
    // A zero size makes the start clip empty and skips both creating the layer and remapping its
    // coordinates.
    if (SDL_GetRendererOutputSize(_renderer, &_outputW, &_outputH) != 0) _outputW = _outputH = 0;
    _scaleX = setup.designSize.width > 0.f ? setup.viewport.size.width / setup.designSize.width : 1.f;
    _scaleY = setup.designSize.height > 0.f ? setup.viewport.size.height / setup.designSize.height : 1.f;
    const SDL_Rect output{0, 0, _outputW, _outputH};
    SDL_Rect inside;
    intersect(output, pixelRect(Rect(0.f, 0.f, setup.designSize.width, setup.designSize.height)), inside);
    _startClip = Op{};
    _startClip.kind = Op::Kind::Clip;
    // Counts as clipped only if the design area leaves part of the output uncovered.
    _startClip.clipped = inside.x != 0 || inside.y != 0 || inside.w != _outputW || inside.h != _outputH;
    _startClip.clip = inside;
    _clipEmpty = false;
    if (_outputW > 0 && _outputH > 0 && !_layer)
        _layer = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, _outputW, _outputH);

    // Snaps the larger scale to steps of 1/64, so tiny scale changes don't force labels to be
    // rasterised again: 1.3 gives 83/64, about 1.297.
    const float density = std::max(1.f / 64.f, std::round(std::max(_scaleX, _scaleY) * 64.f) / 64.f);
    for (const DrawCall& c : recorder.calls()) {
        switch (c.kind) {
            case DrawCall::Kind::Quad: {
                SDL_Texture* texture = c.texture ? textureFor(c.texture) : nullptr;
                if (c.texture && !texture) break;  // the pass's backend skips it too
                addGeometry(texture, c.quad, c.blend, false);
                break;
            }
            case DrawCall::Kind::Label: {
                const LabelEntry* entry = c.label ? labelFor(*c.label, density) : nullptr;
                if (!entry) break;
                const Size& size = c.label->getContentSize();
                // The text's size in pixels may be fractional while its picture has whole pixels.
                // A width of 50.5 sits in 51 pixels, so u stops at 50.5/51 and the text isn't
                // stretched.
                const float u = size.width * density / std::ceil(size.width * density);
                const float v = size.height * density / std::ceil(size.height * density);
                Quad q = c.quad;
                const Vec2 uvs[4] = {{0.f, v}, {u, v}, {0.f, 0.f}, {u, 0.f}};
                for (std::size_t i = 0; i < 4; ++i) q.v[i].uv = uvs[i];
                addGeometry(entry->uploaded, q, Blend::Alpha, false);
                break;
            }
            // Each call carries the full clip now in force, so push and pop are handled alike and
            // no stack is kept.
            case DrawCall::Kind::PushClip:
            case DrawCall::Kind::PopClip: {
                Op op;
                op.kind = Op::Kind::Clip;
                SDL_Rect in;
                _clipEmpty = !intersect(_startClip.clip, pixelRect(c.clipInForce), in);
                op.clip = in;
                op.clipped = _startClip.clipped || in.x != 0 || in.y != 0 || in.w != _outputW || in.h != _outputH;
                // An empty clip is not recorded. Replay would still have the previous clip set, so
                // addGeometry drops draws until a clip with some area arrives.
                if (!_clipEmpty) _ops.push_back(op);
                break;
            }
            case DrawCall::Kind::BeginLayer:
                if (_layer) _ops.push_back(Op{Op::Kind::LayerBegin});
                break;
            case DrawCall::Kind::EndLayer:
                if (_layer) _ops.push_back(Op{Op::Kind::LayerEnd});
                break;
            case DrawCall::Kind::Layer:
                if (_layer) addGeometry(_layer, c.quad, c.blend, true);
                break;
        }
    }
    dropUnused();
}

// Must run after every call has been stamped; anything with an older stamp is not named by the new
// list.
void RawFloor::dropUnused() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.lastUsed == _recording) {
            ++it;
            continue;
        }
        if (it->second.uploaded) SDL_DestroyTexture(it->second.uploaded);
        it = _textures.erase(it);
    }
    for (auto it = _labels.begin(); it != _labels.end();) {
        if (it->second.lastUsed == _recording) {
            ++it;
            continue;
        }
        if (it->second.uploaded) SDL_DestroyTexture(it->second.uploaded);
        it = _labels.erase(it);
    }
}

void RawFloor::applyClip(const Op& op) const { SDL_RenderSetClipRect(_renderer, op.clipped ? &op.clip : nullptr); }

void RawFloor::replay() {
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, _setup.clearColor.r, _setup.clearColor.g, _setup.clearColor.b,
                           _setup.clearColor.a);
    SDL_RenderClear(_renderer);
    // Follows the clip in force, because switching render targets changes SDL's own clip state.
    const Op* clip = &_startClip;
    applyClip(*clip);
    for (const Op& op : _ops) {
        switch (op.kind) {
            case Op::Kind::Geometry:
                if (op.texture) {
                    // Set for every draw, as one texture may be used with both blend modes.
                    // Without a texture, SDL takes the mode from the renderer instead.
                    SDL_SetTextureBlendMode(op.texture, op.blend);
                } else {
                    SDL_SetRenderDrawBlendMode(_renderer, op.blend);
                }
                if (op.split) {
                    SDL_RenderGeometry(_renderer, op.texture, op.v, 4, kQuadIndices, 3);
                    SDL_RenderGeometry(_renderer, op.texture, op.v, 4, kQuadIndices + 3, 3);
                } else {
                    SDL_RenderGeometry(_renderer, op.texture, op.v, 4, kQuadIndices, 6);
                }
                break;
            case Op::Kind::Clip:
                clip = &op;
                applyClip(op);
                break;
            case Op::Kind::LayerBegin:
                SDL_SetRenderTarget(_renderer, _layer);
                SDL_RenderSetClipRect(_renderer, nullptr);
                // Starts the layer fully transparent, so only what is drawn into it reaches the
                // output.
                SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
                SDL_RenderClear(_renderer);
                applyClip(*clip);
                break;
            case Op::Kind::LayerEnd:
                SDL_SetRenderTarget(_renderer, nullptr);
                // The clip may have changed inside the layer, so the latest one is applied again.
                applyClip(*clip);
                break;
        }
    }
    // SDL batches its commands; without the flush a timed replay could end before the drawing was
    // done.
    SDL_RenderFlush(_renderer);
}
