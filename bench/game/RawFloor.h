#pragma once
// The floor a drawn frame is measured against: the draws the render pass asks for,
// recorded through a null backend, turned into SDL vertices ahead of time and replayed
// as bare SDL calls on the same renderer. Pictures and rasterised text are uploaded
// while recording, so a replay is the drawing alone; uploads the latest recording did
// not use are dropped with it.

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "render/LabelRasterizer.h"
#include "scene/Renderer.h"

namespace engine {
class Node;
class Texture2D;
}  // namespace engine

class RawFloor {
public:
    // Draws with `renderer`, which stays the caller's and must outlive this object.
    explicit RawFloor(SDL_Renderer* renderer);
    ~RawFloor();
    RawFloor(const RawFloor&) = delete;
    RawFloor& operator=(const RawFloor&) = delete;

    // What `root` draws under `setup`, in place of the last recording.
    void record(const engine::Node* root, const engine::FrameSetup& setup);
    // Draws the recording: clear, geometry, clips and layers, then a flush.
    void replay();
    // Forgets the recording and every upload.
    void clearTextures();
    std::size_t drawCount() const { return _draws; }

private:
    struct Op {
        enum class Kind { Geometry, Clip, LayerBegin, LayerEnd };
        Kind kind = Kind::Geometry;
        SDL_Texture* texture = nullptr;  // Geometry: null for colour only, or the layer
        bool fromLayer = false;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_Vertex v[4]{};
        bool split = false;  // drawn a triangle at a time, as the pass's backend does
        bool clipped = false;  // Clip: false for none
        SDL_Rect clip{};
    };
    struct LabelEntry {
        engine::LabelLook look;
        SDL_Texture* uploaded = nullptr;
        std::uint64_t lastUsed = 0;
    };

    SDL_Texture* textureFor(const engine::Texture2D* texture);
    const LabelEntry* labelFor(const engine::Label& label, float density);
    void addGeometry(SDL_Texture* texture, const engine::Quad& quad, engine::Blend blend, bool fromLayer);
    SDL_Rect pixelRect(const engine::Rect& designRect) const;
    void applyClip(const Op& op) const;
    void dropUnused();

    SDL_Renderer* _renderer;
    engine::FrameSetup _setup;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    int _outputW = 0;
    int _outputH = 0;
    Op _startClip;
    std::vector<Op> _ops;
    std::size_t _draws = 0;
    bool _clipEmpty = false;
    std::uint64_t _recording = 0;

    struct TextureEntry {
        engine::RefPtr<engine::Texture2D> texture;  // keeps the key's address from reuse
        SDL_Texture* uploaded = nullptr;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<const engine::Texture2D*, TextureEntry> _textures;
    std::unordered_map<const engine::Label*, LabelEntry> _labels;
    SDL_Texture* _layer = nullptr;
};
