#pragma once
// The SDL2 backend: every quad is one SDL_RenderGeometry call with the full affine
// transform in its corners and the tint and opacity in its vertex colours (on the
// software renderer a large turned quad is cut into cells first: TriangleSplit.h).
//
// Textures are uploaded once per Texture2D, and the decoded pixels are freed once
// uploaded. Every texture the texture cache holds (the loaded packs) is decoded off
// the main thread as soon as it is loaded and uploaded a strip at a time within a
// budget per frame, so a screen rarely waits for its pictures; those stay resident
// while the cache holds them. Other textures, and labels (rasterised once per look),
// are dropped when unused for kEvictAfterFrames frames, textures also as soon as
// nothing but this renderer holds them any more; so is the offscreen layer of the
// transitions that draw through one.
//
// Drawing at the design size (software, with the output surface known): a frame whose
// design area lands scaled or among bars on the output is drawn into a canvas of the
// design size, a texel a pixel, where copies and fills take their quick paths, and laid
// onto the output once at its end (FrameScale.h). Textures then belong to the canvas:
// a canvas of another size starts them over.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "base/Ref.h"
#include "base/WorkerPool.h"
#include "render/LabelRasterizer.h"
#include "render/OpaqueRows.h"
#include "render/TextureUploader.h"
#include "scene/Renderer.h"

namespace engine {

class SoftwareCanvas;
class Texture2D;

class SdlRenderer : public Renderer {
public:
    static constexpr std::uint64_t kEvictAfterFrames = 300;
    // Decoded bytes uploaded ahead of use in one frame.
    static constexpr std::size_t kUploadBytesPerFrame = 8u << 20;

    // Draws with `renderer`, which stays the caller's and must outlive this object, as
    // must `output`: the surface a software renderer draws into, if the caller has it
    // (translucent fills are then blended into it directly).
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* output = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(const FrameSetup& setup) override;
    void endFrame() override;
    void drawQuad(const Texture2D* texture, const Quad& quad, Blend blend) override;
    void drawLabel(const Label& label, const AffineTransform& transform, const Color4B& tint) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    void beginLayer() override;
    void endLayer() override;
    void drawLayer(const Quad& quad, Blend blend) override;

    // Frames that do not land a texel a pixel on the output are drawn at their design
    // size and scaled once, as above; off by default. Needs the output surface.
    void setDrawAtDesignSize(bool on) { _drawAtDesignSize = on; }
    // The frame now drawn is drawn at its design size and scaled onto the output.
    bool drawsAtDesignSize() const { return _canvas != nullptr; }

    // Shows the frame (on a window); read pixels before this.
    void present();
    // The output as it is now, RGBA; empty when it cannot be read.
    RgbaImage capture() const;
    bool saveScreenshot(const std::string& path) const;

    // Off: SDL blends every quad itself, opaque ones and fills included; what is shown
    // is the same (translucent fills to within a step of a channel), only slower: a
    // reference for tests and benchmarks.
    void setShortcuts(bool on) { _shortcuts = on; }
    // Quads drawn as plain copies, whole or in bands, so far.
    std::size_t opaqueCopyCount() const { return _opaqueCopyCount; }
    // Translucent fills blended straight into the output surface so far.
    std::size_t directFillCount() const { return _directFillCount; }
    // Frames whose clear was left out, their first draw covering them opaquely.
    std::size_t skippedClearCount() const { return _skippedClearCount; }

    void clearCaches();
    std::size_t textureUploads() const { return _textureUploads; }
    std::size_t labelRasterizations() const { return _labelRasterizations; }
    std::size_t cachedTextureCount() const { return _textures.size(); }
    std::size_t cachedLabelCount() const { return _labels.size(); }
    bool holdsLayer() const { return _layer != nullptr; }
    // Bytes of the textures uploaded and held now, pictures and labels.
    std::size_t uploadedBytes() const { return _uploadedBytes; }
    // Decoded bytes waiting for their upload.
    std::size_t pendingDecodedBytes() const { return _uploader->decodedBytes(); }
    // Textures of the cache still on their way.
    std::size_t pendingTextures() const { return _uploader->pending(); }
    // The renderer of the output (the caller's).
    SDL_Renderer* sdlRenderer() const { return _outputRenderer; }

private:
    struct TextureEntry {
        // Held so that no other texture can take this address while it is a key.
        RefPtr<Texture2D> texture;
        SDL_Texture* uploaded = nullptr;  // null: the pixels could not be had
        SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
        std::uint64_t lastUsed = 0;
        OpaqueRows opaque;
    };
    struct LabelEntry {
        LabelLook look;
        SDL_Texture* uploaded = nullptr;
        std::uint64_t lastUsed = 0;
    };

    // The setup to draw `setup` with: as it is, or at the design size on the canvas,
    // which is made (or made anew) to fit.
    FrameSetup drawingSetup(const FrameSetup& setup);
    // Drawing moves to `canvas` (null: the output); every texture starts over there.
    void drawOn(std::unique_ptr<SoftwareCanvas> canvas);
    TextureEntry& textureFor(const Texture2D* texture);
    LabelEntry& labelTextureFor(const Label& label);
    // False when nothing of the label could land inside the output and the current clip.
    bool labelCanShow(const Label& label, const AffineTransform& transform) const;
    // `opaque` (may be null) tells where `texture` is opaque.
    void geometry(SDL_Texture* texture, SDL_BlendMode* knownBlend, const Quad& quad, Blend blend, bool fromLayer,
                  const OpaqueRows* opaque = nullptr);
    // Draws an upright, unscaled, unmirrored, evenly tinted and fully opaque quad as
    // bands of rows: the rows opaque across the picture copied, the others blended (a
    // panel's rounded corners). False, having drawn nothing, when the quad is not such a
    // copy or has too few opaque rows to be worth it.
    bool copyInBands(SDL_Texture* texture, SDL_BlendMode* knownBlend, const SDL_Vertex (&v)[4],
                     const OpaqueRows& opaque);
    // Lays an upright, evenly coloured fill of the output straight into its surface,
    // opaque or blended; false, having drawn nothing, when it cannot.
    bool fillDirectly(const SDL_Vertex (&v)[4]);
    // The frame's clear, if it has not been done or made needless yet.
    void clearIfPending();
    // The upright quad `v`, drawn without blending, leaves no pixel of the output
    // unwritten and none translucent (`opaque`: where its texture is opaque).
    bool coversOutputOpaquely(const SDL_Vertex (&v)[4], bool textured, const OpaqueRows* opaque) const;
    SDL_Vertex toPixels(const Vertex& v) const;
    SDL_Rect toPixelRect(const Rect& worldRect) const;
    void applyClip();
    void evictUnused();
    // Asks for what the texture cache has newly loaded and uploads what has arrived.
    void prefetch();
    static bool heldByCache(const Texture2D* texture);
    // Uploads and releases, with the byte count kept.
    SDL_Texture* counted(SDL_Texture* texture);
    void dropTexture(SDL_Texture*& texture);

    // Drawing goes through _renderer: the output's, or the canvas's when drawing at the
    // design size.
    SDL_Renderer* _outputRenderer;
    SDL_Renderer* _renderer;
    // SDL's software renderer: large triangles are cut before they reach it.
    bool _software = false;
    bool _shortcuts = true;
    std::size_t _opaqueCopyCount = 0;
    std::size_t _directFillCount = 0;
    std::size_t _skippedClearCount = 0;
    bool _clearPending = false;
    // The surface the software renderer draws into, when known: the output's or the canvas's.
    SDL_Surface* _output = nullptr;
    SDL_Surface* _outputSurface = nullptr;
    bool _drawAtDesignSize = false;
    // Before the uploader, whose textures are the canvas's, so that it outlives them.
    std::unique_ptr<SoftwareCanvas> _canvas;
    // Where the canvas's frame lands on the output, in output pixels.
    Rect _canvasOnOutput;
    // Shares the scale's rows with a few threads, started with the first scaled frame.
    WorkerPool _scalePool;
    // Below this many opaque rows a picture is blended whole.
    static constexpr int kMinOpaqueBandRows = 8;
    std::vector<SDL_Vertex> _pieceVertices;
    std::vector<int> _pieceIndices;
    FrameSetup _setup;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    int _outputW = 0;
    int _outputH = 0;
    std::uint64_t _frame = 0;

    std::unordered_map<const Texture2D*, TextureEntry> _textures;
    std::unordered_map<const Label*, LabelEntry> _labels;
    std::size_t _textureUploads = 0;
    std::size_t _labelRasterizations = 0;
    std::size_t _uploadedBytes = 0;
    std::unique_ptr<TextureUploader> _uploader;
    std::uint64_t _cacheGeneration = ~std::uint64_t{0};

    // Pixel clips, innermost last; the first is the viewport when it leaves bars.
    std::vector<SDL_Rect> _clips;
    SDL_Texture* _layer = nullptr;
    SDL_BlendMode _layerBlend = SDL_BLENDMODE_INVALID;
    std::uint64_t _layerLastUsed = 0;
    bool _inLayer = false;
    bool _layerValid = false;
};

// A software renderer drawing into a surface of its own: headless runs, tests and the
// benchmark need no video driver with it.
class SoftwareCanvas {
public:
    SoftwareCanvas(int width, int height);
    ~SoftwareCanvas();
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    bool ok() const { return _renderer != nullptr; }
    SDL_Renderer* renderer() const { return _renderer; }
    SDL_Surface* surface() const { return _surface; }
    int width() const { return _surface ? _surface->w : 0; }
    int height() const { return _surface ? _surface->h : 0; }

private:
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
};

}  // namespace engine
