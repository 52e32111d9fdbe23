#include "render/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "render/FrameScale.h"
#include "render/SurfaceFill.h"
#include "render/TriangleSplit.h"
#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"
#include "text/Label.h"

namespace engine {

namespace {

constexpr int kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
constexpr std::uint64_t kEvictEveryFrames = 60;

SDL_BlendMode sdlBlend(Blend blend) { return blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

SDL_Texture* upload(SDL_Renderer* renderer, int width, int height, const unsigned char* rgba) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    if (SDL_UpdateTexture(texture, nullptr, rgba, width * 4) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

bool intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    out = SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return out.w > 0 && out.h > 0;
}

std::size_t textureBytes(SDL_Texture* texture) {
    int w = 0, h = 0;
    if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) return 0;
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* output)
    : _outputRenderer(renderer),
      _renderer(renderer),
      _output(output),
      _outputSurface(output),
      _uploader(std::make_unique<TextureUploader>(renderer)) {
    SDL_RendererInfo info{};
    _software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void SdlRenderer::dropTexture(SDL_Texture*& texture) {
    if (!texture) return;
    _uploadedBytes -= std::min(_uploadedBytes, textureBytes(texture));
    SDL_DestroyTexture(texture);
    texture = nullptr;
}

SDL_Texture* SdlRenderer::counted(SDL_Texture* texture) {
    _uploadedBytes += textureBytes(texture);
    return texture;
}

SdlRenderer::~SdlRenderer() {
    clearCaches();
    if (_layer) SDL_DestroyTexture(_layer);
    _uploader.reset();
}

void SdlRenderer::drawOn(std::unique_ptr<SoftwareCanvas> canvas) {
    // Textures are the renderer's: all of them go with it.
    clearCaches();
    if (_layer) SDL_DestroyTexture(_layer);
    _layer = nullptr;
    _layerValid = false;
    _uploader.reset();
    _canvas = std::move(canvas);
    _renderer = _canvas ? _canvas->renderer() : _outputRenderer;
    _output = _canvas ? _canvas->surface() : _outputSurface;
    _uploader = std::make_unique<TextureUploader>(_renderer);
    _cacheGeneration = ~std::uint64_t{0};
}

FrameSetup SdlRenderer::drawingSetup(const FrameSetup& setup) {
    if (!_drawAtDesignSize || !_software || !canScaleFrame(_outputSurface)) return setup;
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(_outputRenderer, &outW, &outH) != 0 || outW <= 0 || outH <= 0) return setup;
    const Rect& vp = setup.viewport;
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    const bool texelAPixel = same(vp.origin.x, 0.f) && same(vp.origin.y, 0.f) && same(vp.size.width, outW) &&
                             same(vp.size.height, outH) && same(setup.designSize.width, outW) &&
                             same(setup.designSize.height, outH);
    // Once on a canvas drawing stays there (an unscaled copy costs little), so that the
    // textures are not made twice over as a window's size goes back and forth.
    if (texelAPixel && !_canvas) return setup;
    const int w = std::max(1, static_cast<int>(std::ceil(setup.designSize.width - 1e-3f)));
    const int h = std::max(1, static_cast<int>(std::ceil(setup.designSize.height - 1e-3f)));
    if (!_canvas || _canvas->width() != w || _canvas->height() != h) {
        auto canvas = std::make_unique<SoftwareCanvas>(w, h);
        if (!canvas->ok()) return setup;
        drawOn(std::move(canvas));
    }
    _canvasOnOutput = vp;
    FrameSetup onCanvas = setup;
    onCanvas.viewport = Rect(0.f, 0.f, setup.designSize.width, setup.designSize.height);
    return onCanvas;
}

void SdlRenderer::clearCaches() {
    for (auto& [key, entry] : _textures) dropTexture(entry.uploaded);
    for (auto& [key, entry] : _labels) dropTexture(entry.uploaded);
    _textures.clear();
    _labels.clear();
}

void SdlRenderer::beginFrame(const FrameSetup& outputSetup) {
    ++_frame;
    const FrameSetup setup = drawingSetup(outputSetup);
    prefetch();
    _setup = setup;
    if (SDL_GetRendererOutputSize(_renderer, &_outputW, &_outputH) != 0) _outputW = _outputH = 0;
    _scaleX = setup.designSize.width > 0.f ? setup.viewport.size.width / setup.designSize.width : 1.f;
    _scaleY = setup.designSize.height > 0.f ? setup.viewport.size.height / setup.designSize.height : 1.f;
    _inLayer = false;
    _layerValid = false;
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    // Cleared before the first draw, unless that draw covers the frame opaquely.
    _clearPending = true;

    _clips.clear();
    // Bars around the design area stay clear: nothing draws outside it.
    const SDL_Rect output{0, 0, _outputW, _outputH};
    SDL_Rect viewport{static_cast<int>(std::lround(setup.viewport.origin.x)),
                      static_cast<int>(std::lround(setup.viewport.origin.y)),
                      static_cast<int>(std::lround(setup.viewport.size.width)),
                      static_cast<int>(std::lround(setup.viewport.size.height))};
    SDL_Rect inside;
    intersect(output, viewport, inside);
    if (inside.x != 0 || inside.y != 0 || inside.w != _outputW || inside.h != _outputH) {
        _clips.push_back(inside);
        applyClip();
    }
}

void SdlRenderer::clearIfPending() {
    if (!_clearPending) return;
    _clearPending = false;
    SDL_SetRenderDrawColor(_renderer, _setup.clearColor.r, _setup.clearColor.g, _setup.clearColor.b,
                           _setup.clearColor.a);
    // SDL clears the whole target whatever the clip.
    SDL_RenderClear(_renderer);
}

bool SdlRenderer::coversOutputOpaquely(const SDL_Vertex (&v)[4], bool textured, const OpaqueRows* opaque) const {
    if (!_clips.empty() || _outputW <= 0 || _outputH <= 0) return false;
    const float minX = std::min(v[0].position.x, v[3].position.x), maxX = std::max(v[0].position.x, v[3].position.x);
    const float minY = std::min(v[0].position.y, v[3].position.y), maxY = std::max(v[0].position.y, v[3].position.y);
    if (minX > 0.f || minY > 0.f || maxX < static_cast<float>(_outputW) || maxY < static_cast<float>(_outputH))
        return false;
    if (!textured) return true;
    if (!opaque || opaque->width() <= 0 || opaque->height() <= 0) return false;
    // Every texel the quad may sample: an upright quad is drawn as a rectangle copy,
    // which filters within its source rectangle (an atlas frame's padding stays out).
    const float u0 = std::min(v[0].tex_coord.x, v[3].tex_coord.x), u1 = std::max(v[0].tex_coord.x, v[3].tex_coord.x);
    const float t0 = std::min(v[0].tex_coord.y, v[3].tex_coord.y), t1 = std::max(v[0].tex_coord.y, v[3].tex_coord.y);
    const int w = opaque->width(), h = opaque->height();
    const int x0 = std::max(0, static_cast<int>(std::floor(u0 * w + 1e-3f)));
    const int x1 = std::min(w, static_cast<int>(std::ceil(u1 * w - 1e-3f)));
    const int y0 = std::max(0, static_cast<int>(std::floor(t0 * h + 1e-3f)));
    const int y1 = std::min(h, static_cast<int>(std::ceil(t1 * h - 1e-3f)));
    return opaque->covers(x0, y0, x1, y1);
}

void SdlRenderer::endFrame() {
    if (_inLayer) endLayer();
    clearIfPending();
    SDL_RenderFlush(_renderer);
    if (_canvas) {
        const Color4B& c = _setup.clearColor;
        scaleFrame(_canvas->surface(), _canvas->width(), _canvas->height(), _outputSurface, _canvasOnOutput,
                   SDL_Color{c.r, c.g, c.b, 255}, &_scalePool);
    }
    if (_frame % kEvictEveryFrames == 0) evictUnused();
}

bool SdlRenderer::heldByCache(const Texture2D* texture) {
    return TextureCache::getInstance()->getTextureForKey(texture->getPath()) == texture;
}

void SdlRenderer::prefetch() {
    TextureCache* cache = TextureCache::getInstance();
    if (cache->generation() != _cacheGeneration) {
        _cacheGeneration = cache->generation();
        for (Texture2D* t : cache->texturesInLoadOrder())
            if (!_textures.count(t)) _uploader->request(t);
    }
    _uploader->pump(kUploadBytesPerFrame, [this](const Texture2D* t, TextureUploader::Uploaded&& uploaded) {
        TextureEntry entry;
        entry.texture = const_cast<Texture2D*>(t);
        entry.uploaded = counted(uploaded.texture);
        entry.opaque = std::move(uploaded.opaque);
        if (entry.uploaded) ++_textureUploads;
        entry.lastUsed = _frame;
        _textures[t] = std::move(entry);
    });
}

void SdlRenderer::evictUnused() {
    // The offscreen layer is a screenful of pixels that only some transitions use.
    if (_layer && !_inLayer && _layerLastUsed + kEvictAfterFrames < _frame) {
        SDL_DestroyTexture(_layer);
        _layer = nullptr;
        _layerValid = false;
    }
    for (auto it = _textures.begin(); it != _textures.end();) {
        const bool onlyHere = it->second.texture->getReferenceCount() == 1;
        const bool unused = it->second.lastUsed + kEvictAfterFrames < _frame && !heldByCache(it->first);
        if (onlyHere || unused) {
            dropTexture(it->second.uploaded);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _labels.begin(); it != _labels.end();) {
        if (it->second.lastUsed + kEvictAfterFrames < _frame) {
            dropTexture(it->second.uploaded);
            it = _labels.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Vertex SdlRenderer::toPixels(const Vertex& v) const {
    SDL_Vertex out;
    out.position.x = _setup.viewport.origin.x + v.position.x * _scaleX;
    out.position.y = _setup.viewport.origin.y + (_setup.designSize.height - v.position.y) * _scaleY;
    out.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
    out.tex_coord.x = v.uv.x;
    out.tex_coord.y = v.uv.y;
    return out;
}

SDL_Rect SdlRenderer::toPixelRect(const Rect& r) const {
    const float x0 = _setup.viewport.origin.x + r.getMinX() * _scaleX;
    const float x1 = _setup.viewport.origin.x + r.getMaxX() * _scaleX;
    const float y0 = _setup.viewport.origin.y + (_setup.designSize.height - r.getMaxY()) * _scaleY;
    const float y1 = _setup.viewport.origin.y + (_setup.designSize.height - r.getMinY()) * _scaleY;
    const int ix0 = static_cast<int>(std::lround(x0)), iy0 = static_cast<int>(std::lround(y0));
    return SDL_Rect{ix0, iy0, std::max(0, static_cast<int>(std::lround(x1)) - ix0),
                    std::max(0, static_cast<int>(std::lround(y1)) - iy0)};
}

bool SdlRenderer::copyInBands(SDL_Texture* texture, SDL_BlendMode* knownBlend, const SDL_Vertex (&v)[4],
                              const OpaqueRows& opaque) {
    const int texW = opaque.width(), texH = opaque.height();
    if (texW <= 0 || texH <= 0) return false;
    const SDL_Color tint = v[0].color;
    for (const SDL_Vertex& corner : v)
        if (corner.color.r != tint.r || corner.color.g != tint.g || corner.color.b != tint.b ||
            corner.color.a != 255)
            return false;
    // Corners 0 and 1 along the bottom edge, 2 and 3 along the top; texels run the way
    // the pixels do (no mirroring).
    const SDL_Vertex &bottomLeft = v[0], &topRight = v[3];
    if (!(v[2].position.y < bottomLeft.position.y && v[1].position.x > bottomLeft.position.x)) return false;
    if (!(v[2].tex_coord.y < bottomLeft.tex_coord.y && v[1].tex_coord.x > bottomLeft.tex_coord.x)) return false;
    auto whole = [](float x, int& out) {
        out = static_cast<int>(std::lround(x));
        return std::fabs(x - static_cast<float>(out)) < 1e-3f;
    };
    int tx0, tx1, ty0, ty1;
    if (!whole(bottomLeft.tex_coord.x * texW, tx0) || !whole(topRight.tex_coord.x * texW, tx1) ||
        !whole(topRight.tex_coord.y * texH, ty0) || !whole(bottomLeft.tex_coord.y * texH, ty1))
        return false;
    const int px0 = static_cast<int>(bottomLeft.position.x), py0 = static_cast<int>(topRight.position.y);
    const int w = tx1 - tx0, h = ty1 - ty0;
    // Unscaled: a texel a pixel, so bands meet exactly.
    if (w <= 0 || h <= 0 || static_cast<int>(topRight.position.x) - px0 != w ||
        static_cast<int>(bottomLeft.position.y) - py0 != h)
        return false;
    const std::vector<OpaqueRows::RowBand>& bands = opaque.rowBands(tx0, ty0, tx1, ty1);
    int opaqueRows = 0;
    for (const OpaqueRows::RowBand& band : bands) opaqueRows += band.opaque ? band.end - band.begin : 0;
    if (opaqueRows < std::min(h, kMinOpaqueBandRows)) return false;
    // The copy takes the texture's own modulation, which other draws may have left set.
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, 255);
    for (const OpaqueRows::RowBand& band : bands) {
        const SDL_BlendMode mode = band.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (*knownBlend != mode) {
            SDL_SetTextureBlendMode(texture, mode);
            *knownBlend = mode;
        }
        const SDL_Rect src{tx0, ty0 + band.begin, w, band.end - band.begin};
        const SDL_Rect dst{px0, py0 + band.begin, w, band.end - band.begin};
        SDL_RenderCopy(_renderer, texture, &src, &dst);
    }
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    return true;
}

bool SdlRenderer::fillDirectly(const SDL_Vertex (&v)[4]) {
    if (!_output || _inLayer) return false;
    const SDL_Color c = v[0].color;
    for (const SDL_Vertex& corner : v)
        if (corner.color.r != c.r || corner.color.g != c.g || corner.color.b != c.b || corner.color.a != c.a)
            return false;
    const int x0 = static_cast<int>(std::min(v[0].position.x, v[3].position.x));
    const int x1 = static_cast<int>(std::max(v[0].position.x, v[3].position.x));
    const int y0 = static_cast<int>(std::min(v[0].position.y, v[3].position.y));
    const int y1 = static_cast<int>(std::max(v[0].position.y, v[3].position.y));
    const SDL_Rect quadArea{x0, y0, x1 - x0, y1 - y0};
    SDL_Rect area = quadArea;
    if (!_clips.empty() && !intersect(_clips.back(), quadArea, area)) return true;
    // What SDL has queued lands first.
    SDL_RenderFlush(_renderer);
    return c.a == 255 ? solidFill(_output, area, c) : blendFill(_output, area, c);
}

void SdlRenderer::geometry(SDL_Texture* texture, SDL_BlendMode* knownBlend, const Quad& quad, Blend blend,
                           bool fromLayer, const OpaqueRows* opaque) {
    // An empty clip shows nothing, and SDL would treat a zero-sized one as no clip.
    if (!_clips.empty() && (_clips.back().w <= 0 || _clips.back().h <= 0)) return;
    bool invisible = true, solid = true;
    for (const Vertex& corner : quad.v) {
        invisible = invisible && corner.color.a == 0;
        solid = solid && corner.color.a == 255;
    }
    // Over and added alike, a fully transparent quad changes no pixel.
    if (invisible) return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = toPixels(quad.v[static_cast<std::size_t>(i)]);
    // Nothing of it can show (or a corner is no number at all): SDL is not asked to turn
    // far-off coordinates into ints.
    {
        float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
        bool finite = true;
        for (const SDL_Vertex& corner : v) {
            finite = finite && std::isfinite(corner.position.x) && std::isfinite(corner.position.y);
            minX = std::min(minX, corner.position.x), maxX = std::max(maxX, corner.position.x);
            minY = std::min(minY, corner.position.y), maxY = std::max(maxY, corner.position.y);
        }
        if (!finite || (_outputW > 0 && _outputH > 0 &&
                        (maxX < -1.f || maxY < -1.f || minX > _outputW + 1.f || minY > _outputH + 1.f)))
            return;
    }
    // A quad along the pixel grid (upright or a quarter turned) lands on whole pixels:
    // neighbours then share their edges exactly (the software renderer leaves gaps
    // between fractional ones) and pictures stay crisp.
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    const SDL_FPoint &p0 = v[0].position, &p1 = v[1].position, &p2 = v[2].position, &p3 = v[3].position;
    const bool upright = same(p0.y, p1.y) && same(p2.y, p3.y) && same(p0.x, p2.x) && same(p1.x, p3.x);
    const bool sideways = same(p0.x, p1.x) && same(p2.x, p3.x) && same(p0.y, p2.y) && same(p1.y, p3.y);
    const bool gridAligned = upright || sideways;
    if (gridAligned)
        for (SDL_Vertex& corner : v) {
            corner.position.x = std::round(corner.position.x);
            corner.position.y = std::round(corner.position.y);
        }
    // Rounding can put a coordinate a hair outside the texture, which the software
    // renderer's rectangle copy refuses outright.
    for (SDL_Vertex& corner : v) {
        corner.tex_coord.x = std::clamp(corner.tex_coord.x, 0.f, 1.f);
        corner.tex_coord.y = std::clamp(corner.tex_coord.y, 0.f, 1.f);
    }
    if (fromLayer && _outputW > 0 && _outputH > 0) {
        // Design-normalised coordinates to the layer's, which covers the whole output.
        for (int i = 0; i < 4; ++i) {
            const Vec2& uv = quad.v[static_cast<std::size_t>(i)].uv;
            v[i].tex_coord.x = (_setup.viewport.origin.x + uv.x * _setup.viewport.size.width) / _outputW;
            v[i].tex_coord.y = (_setup.viewport.origin.y + uv.y * _setup.viewport.size.height) / _outputH;
        }
    }
    // The software renderer draws a grid-aligned two-triangle quad as a rectangle copy,
    // which loses texels turned a quarter against the screen (a rotated frame, or a
    // plain one on a quarter-turned node). One triangle at a time is drawn as triangles.
    const bool alongX = std::fabs(p1.x - p0.x) > std::fabs(p1.y - p0.y);
    const bool uAlong = std::fabs(v[1].tex_coord.x - v[0].tex_coord.x) > std::fabs(v[1].tex_coord.y - v[0].tex_coord.y);
    const bool turnedTexels = texture && gridAligned && alongX != uAlong;
    // Opaque over anything is a plain copy, which SDL does many times faster than a blend:
    // a solid fill, or the opaque rows of a picture copied texel for pixel (scaled, SDL's
    // blending and copying sample differently).
    SDL_BlendMode mode = sdlBlend(blend);
    const bool mayCopy = _shortcuts && blend == Blend::Alpha && solid && !fromLayer;
    // The first draw of a frame that covers all of it opaquely makes the clear needless.
    if (_clearPending) {
        if (_software && mayCopy && upright && coversOutputOpaquely(v, texture != nullptr, opaque)) {
            _clearPending = false;
            ++_skippedClearCount;
        } else {
            clearIfPending();
        }
    }
    if (mayCopy && !texture && upright && fillDirectly(v)) {
        ++_opaqueCopyCount;
        return;
    } else if (mayCopy && !texture) {
        mode = SDL_BLENDMODE_NONE;
        ++_opaqueCopyCount;
    } else if (mayCopy && opaque && _software && upright && copyInBands(texture, knownBlend, v, *opaque)) {
        ++_opaqueCopyCount;
        return;
    } else if (_shortcuts && blend == Blend::Alpha && !texture && upright && fillDirectly(v)) {
        ++_directFillCount;
        return;
    }
    if (texture) {
        if (*knownBlend != mode) {
            SDL_SetTextureBlendMode(texture, mode);
            *knownBlend = mode;
        }
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, mode);
    }
    // Everything but the rectangle copy goes through the software triangle code, which
    // must only get triangles its fixed-point arithmetic can hold.
    if (_software && (!gridAligned || turnedTexels)) {
        int texW = 0, texH = 0;
        if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
        const SDL_Rect visible = _clips.empty() ? SDL_Rect{0, 0, _outputW, _outputH} : _clips.back();
        switch (splitForSoftware(v, std::max(texW, texH), visible, _pieceVertices, _pieceIndices)) {
            case SplitResult::Nothing: return;
            case SplitResult::Whole: break;
            case SplitResult::Pieces: {
                const int vertexCount = static_cast<int>(_pieceVertices.size());
                if (turnedTexels) {
                    // One triangle a call, as below, so no cell becomes a rectangle copy.
                    for (std::size_t i = 0; i + 3 <= _pieceIndices.size(); i += 3)
                        SDL_RenderGeometry(_renderer, texture, _pieceVertices.data(), vertexCount,
                                           _pieceIndices.data() + i, 3);
                } else {
                    SDL_RenderGeometry(_renderer, texture, _pieceVertices.data(), vertexCount, _pieceIndices.data(),
                                       static_cast<int>(_pieceIndices.size()));
                }
                return;
            }
        }
    }
    if (_software && gridAligned && _outputW > 0 && _outputH > 0) {
        const double w = std::fabs(static_cast<double>(p1.x) - p0.x) + std::fabs(static_cast<double>(p2.x) - p0.x);
        const double h = std::fabs(static_cast<double>(p1.y) - p0.y) + std::fabs(static_cast<double>(p2.y) - p0.y);
        // Past four screens' worth the temporary surface costs more than a texel of
        // rounding at the crop: cut the rectangle to the output.
        if (w * h > 4.0 * _outputW * _outputH) {
            SDL_Vertex cropped[4];
            if (!cropToRect(v, SDL_Rect{0, 0, _outputW, _outputH}, cropped)) return;
            for (int i = 0; i < 4; ++i) {
                v[i] = cropped[i];
                v[i].position.x = std::round(v[i].position.x);
                v[i].position.y = std::round(v[i].position.y);
            }
        }
    }
    if (turnedTexels) {
        SDL_RenderGeometry(_renderer, texture, v, 4, kQuadIndices, 3);
        SDL_RenderGeometry(_renderer, texture, v, 4, kQuadIndices + 3, 3);
    } else {
        SDL_RenderGeometry(_renderer, texture, v, 4, kQuadIndices, 6);
    }
}

SdlRenderer::TextureEntry& SdlRenderer::textureFor(const Texture2D* texture) {
    auto it = _textures.find(texture);
    if (it == _textures.end()) {
        TextureEntry entry;
        entry.texture = const_cast<Texture2D*>(texture);
        if (_uploader->requested(texture)) {
            // On its way but drawn already: finished now.
            TextureUploader::Uploaded uploaded = _uploader->finish(texture);
            entry.uploaded = counted(uploaded.texture);
            entry.opaque = std::move(uploaded.opaque);
        } else {
            const auto& pixels = texture->getPixelsRGBA();
            const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
            if (!pixels.empty() && pixels.size() == static_cast<std::size_t>(w) * h * 4) {
                entry.uploaded = counted(upload(_renderer, w, h, pixels.data()));
                if (entry.uploaded) entry.opaque = OpaqueRows::fromRgba(pixels.data(), w, h);
            }
            // One copy of each picture: the uploaded one.
            texture->releasePixels();
            if (!entry.uploaded)
                log::engine("SdlRenderer: cannot upload texture '%s': %s", texture->getPath().c_str(),
                            SDL_GetError());
        }
        if (entry.uploaded) ++_textureUploads;
        it = _textures.emplace(texture, std::move(entry)).first;
    }
    it->second.lastUsed = _frame;
    return it->second;
}

void SdlRenderer::drawQuad(const Texture2D* texture, const Quad& quad, Blend blend) {
    if (!texture) {
        geometry(nullptr, nullptr, quad, blend, false);
        return;
    }
    TextureEntry& entry = textureFor(texture);
    if (entry.uploaded) geometry(entry.uploaded, &entry.blend, quad, blend, false, &entry.opaque);
}

SdlRenderer::LabelEntry& SdlRenderer::labelTextureFor(const Label& label) {
    // Rasterised at the output's own density, in steps of 1/64 so that a resize by a
    // pixel does not redo every label.
    const float density = std::max(1.f / 64.f, std::round(std::max(_scaleX, _scaleY) * 64.f) / 64.f);
    LabelLook look = lookOf(label, density);
    LabelEntry& entry = _labels[&label];
    entry.lastUsed = _frame;
    // The key is only an address: a label that died and one born in its place differ
    // in look, or else they would look the same anyway.
    if (entry.uploaded && entry.look == look) return entry;
    dropTexture(entry.uploaded);
    RgbaImage image;
    if (rasterizeLabel(look, image)) {
        ++_labelRasterizations;
        entry.uploaded = counted(upload(_renderer, image.width, image.height, image.pixels.data()));
        if (entry.uploaded) SDL_SetTextureBlendMode(entry.uploaded, SDL_BLENDMODE_BLEND);
    }
    entry.look = std::move(look);
    return entry;
}

bool SdlRenderer::labelCanShow(const Label& label, const AffineTransform& transform) const {
    if (_outputW <= 0 || _outputH <= 0) return true;
    const SDL_Rect visible = _clips.empty() ? SDL_Rect{0, 0, _outputW, _outputH} : _clips.back();
    if (visible.w <= 0 || visible.h <= 0) return false;
    const Size& size = label.getContentSize();
    const Vec2 corners[4] = {{0.f, 0.f}, {size.width, 0.f}, {0.f, size.height}, {size.width, size.height}};
    float minX = 0.f, maxX = 0.f, minY = 0.f, maxY = 0.f;
    for (std::size_t i = 0; i < 4; ++i) {
        const SDL_Vertex p = toPixels(Vertex{transform.apply(corners[i]), Color4B::WHITE, Vec2()});
        // Not a number: leave the verdict to the drawing, which refuses it.
        if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y)) return true;
        minX = i == 0 ? p.position.x : std::min(minX, p.position.x);
        maxX = i == 0 ? p.position.x : std::max(maxX, p.position.x);
        minY = i == 0 ? p.position.y : std::min(minY, p.position.y);
        maxY = i == 0 ? p.position.y : std::max(maxY, p.position.y);
    }
    // A pixel of margin, as the drawing rounds to whole pixels.
    return maxX >= visible.x - 1.f && minX <= visible.x + visible.w + 1.f && maxY >= visible.y - 1.f &&
           minY <= visible.y + visible.h + 1.f;
}

void SdlRenderer::drawLabel(const Label& label, const AffineTransform& transform, const Color4B& tint) {
    // A label wholly outside the output or the clip (a list's rows out of its window, a
    // scene still sliding in) would show nothing: it is not rasterised until it can be
    // seen, so a screen of many labels does not pay for them all in its first frame.
    if (!labelCanShow(label, transform)) {
        auto it = _labels.find(&label);
        if (it != _labels.end()) it->second.lastUsed = _frame;
        return;
    }
    const LabelEntry& entry = labelTextureFor(label);
    if (!entry.uploaded) return;
    const Size& size = label.getContentSize();
    Quad quad;
    const Vec2 corners[4] = {{0.f, 0.f}, {size.width, 0.f}, {0.f, size.height}, {size.width, size.height}};
    // The image is the content size in pixels rounded up: its last texels may lie past
    // the edge.
    const float density = entry.look.pixelScale;
    const float u = size.width * density / std::ceil(size.width * density);
    const float v = size.height * density / std::ceil(size.height * density);
    const Vec2 uvs[4] = {{0.f, v}, {u, v}, {0.f, 0.f}, {u, 0.f}};
    for (std::size_t i = 0; i < 4; ++i) quad.v[i] = Vertex{transform.apply(corners[i]), tint, uvs[i]};
    SDL_BlendMode known = SDL_BLENDMODE_BLEND;
    geometry(entry.uploaded, &known, quad, Blend::Alpha, false);
}

void SdlRenderer::applyClip() {
    if (_clips.empty()) {
        SDL_RenderSetClipRect(_renderer, nullptr);
    } else if (_clips.back().w > 0 && _clips.back().h > 0) {
        SDL_RenderSetClipRect(_renderer, &_clips.back());
    }
}

void SdlRenderer::pushClip(const Rect& worldRect) {
    const SDL_Rect outer = _clips.empty() ? SDL_Rect{0, 0, _outputW, _outputH} : _clips.back();
    SDL_Rect inner;
    intersect(outer, toPixelRect(worldRect), inner);
    _clips.push_back(inner);
    applyClip();
}

void SdlRenderer::popClip() {
    if (_clips.empty()) return;
    _clips.pop_back();
    applyClip();
}

void SdlRenderer::beginLayer() {
    if (_inLayer || _outputW <= 0 || _outputH <= 0) return;
    int w = 0, h = 0;
    if (_layer && (SDL_QueryTexture(_layer, nullptr, nullptr, &w, &h) != 0 || w != _outputW || h != _outputH)) {
        SDL_DestroyTexture(_layer);
        _layer = nullptr;
    }
    if (!_layer) {
        _layer = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, _outputW, _outputH);
        _layerBlend = SDL_BLENDMODE_INVALID;
    }
    _layerLastUsed = _frame;
    // The output's clear is due before drawing turns to the layer.
    clearIfPending();
    // Without a layer the old scene is drawn straight to the output: a plainer effect.
    if (!_layer || SDL_SetRenderTarget(_renderer, _layer) != 0) return;
    _inLayer = true;
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    SDL_RenderClear(_renderer);
    applyClip();
}

void SdlRenderer::endLayer() {
    if (!_inLayer) return;
    _inLayer = false;
    _layerValid = SDL_SetRenderTarget(_renderer, nullptr) == 0;
    applyClip();
}

void SdlRenderer::drawLayer(const Quad& quad, Blend blend) {
    if (!_layer || !_layerValid || _inLayer) return;
    geometry(_layer, &_layerBlend, quad, blend, true);
}

void SdlRenderer::present() { SDL_RenderPresent(_outputRenderer); }

RgbaImage SdlRenderer::capture() const {
    RgbaImage image;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(_outputRenderer, &w, &h) != 0 || w <= 0 || h <= 0) return image;
    image.pixels.resize(static_cast<std::size_t>(w) * h * 4);
    if (SDL_RenderReadPixels(_outputRenderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), w * 4) != 0) {
        log::engine("SdlRenderer: cannot read pixels: %s", SDL_GetError());
        image.pixels.clear();
        return image;
    }
    image.width = w;
    image.height = h;
    return image;
}

bool SdlRenderer::saveScreenshot(const std::string& path) const {
    RgbaImage image = capture();
    if (image.pixels.empty()) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    // Screenshots are opaque, as the screen is.
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) log::engine("SdlRenderer: cannot write '%s': %s", path.c_str(), IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

SoftwareCanvas::SoftwareCanvas(int width, int height) {
    // The screen is opaque, and SDL's software blitters into a padded RGB surface are
    // several times faster than into an RGBA one for translucent, tinted and added
    // pictures and for fills.
    _surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_RGB888);
    if (_surface) _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) log::engine("SoftwareCanvas: cannot make a software renderer: %s", SDL_GetError());
}

SoftwareCanvas::~SoftwareCanvas() {
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

}  // namespace engine
