// A frame of the menu's rotating rays on the software renderer at 1920 x 1080: twelve
// long pictures from the lower half of a 2048 x 2048 atlas page, turned about the
// centre. The backend cuts each into cells its triangle code can hold; the counter
// "cells" says how many triangles a frame hands to SDL.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "base/Ref.h"
#include "render/SdlRenderer.h"
#include "render/TriangleSplit.h"
#include "sprites/Texture2D.h"
#include "support/Harness.h"

using namespace engine;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

Quad ray(float degrees) {
    const float rad = degrees * 3.14159265f / 180.f;
    const float c = std::cos(rad), s = std::sin(rad);
    const float halfW = 900.f, halfH = 90.f;
    auto corner = [&](float sx, float sy) {
        const float lx = sx * halfW + halfW, ly = sy * halfH;  // from the centre outwards
        return Vec2(kWidth / 2.f + lx * c - ly * s, kHeight / 2.f + lx * s + ly * c);
    };
    const Color4B white(255, 255, 255, 255);
    Quad q;
    q.v[0] = Vertex{corner(-1, -1), white, Vec2(0.f, 1.f)};
    q.v[1] = Vertex{corner(1, -1), white, Vec2(1.f, 1.f)};
    q.v[2] = Vertex{corner(-1, 1), white, Vec2(0.f, 0.5f)};
    q.v[3] = Vertex{corner(1, 1), white, Vec2(1.f, 0.5f)};
    return q;
}

void BM_TurnedRaysSoftware(benchmark::State& state) {
    testsupport::Harness harness(static_cast<float>(kWidth), static_cast<float>(kHeight));
    harness.addPicture("Atlas.png", 2048, 2048);
    RefPtr<Texture2D> atlas = Texture2D::create(harness.assetRoot() + "Atlas.png");
    SoftwareCanvas canvas(kWidth, kHeight);
    SdlRenderer renderer(canvas.renderer(), canvas.surface());
    FrameSetup setup;
    setup.designSize = Size(kWidth, kHeight);
    setup.viewport = Rect(0, 0, kWidth, kHeight);
    float turn = 0.f;
    for (auto _ : state) {
        renderer.beginFrame(setup);
        for (int i = 0; i < 12; ++i) renderer.drawQuad(atlas.get(), ray(turn + 30.f * static_cast<float>(i)), Blend::Alpha);
        renderer.endFrame();
        turn += 0.7f;
    }
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::size_t triangles = 0;
    for (int i = 0; i < 12; ++i) {
        const Quad q = ray(30.f * static_cast<float>(i));
        SDL_Vertex v[4];
        for (int k = 0; k < 4; ++k) {
            v[k].position = SDL_FPoint{q.v[k].position.x, kHeight - q.v[k].position.y};
            v[k].tex_coord = SDL_FPoint{q.v[k].uv.x, q.v[k].uv.y};
            v[k].color = SDL_Color{255, 255, 255, 255};
        }
        const SplitResult r = splitForSoftware(v, 2048, SDL_Rect{0, 0, kWidth, kHeight}, vertices, indices);
        triangles += r == SplitResult::Pieces ? indices.size() / 3 : r == SplitResult::Whole ? 2 : 0;
    }
    state.counters["cells"] = static_cast<double>(triangles);
}

}  // namespace

BENCHMARK(BM_TurnedRaysSoftware)->Unit(benchmark::kMillisecond);
