// Drawing a main menu's worth of pictures (150 textured quads on a 1366 x 768 software
// renderer): the render pass against a bare SDL_RenderGeometry loop drawing the same
// quads in the same order on the same renderer. BM_RenderPassOverRaw runs both in turn
// each iteration and reports pass time / raw time as the counter "ratio" (target: at
// most 1.3).

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <unordered_map>
#include <vector>

#include "app/Director.h"
#include "app/GLView.h"
#include "app/ViewFrame.h"
#include "render/NullRenderer.h"
#include "render/RenderPass.h"
#include "render/SdlRenderer.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "sprites/Texture2D.h"
#include "support/Harness.h"

using namespace engine;

namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;

// A background, a title, six buttons of three pictures each and 130 decorations, some
// turned, scaled or faded: 150 quads.
struct MenuScene {
    // Declared before the scene, so the harness is set up first and outlives the scene member when
    // the two are destroyed.
    testsupport::Harness harness{static_cast<float>(kWidth), static_cast<float>(kHeight)};
    RefPtr<Scene> scene;

    MenuScene() {
        harness.addPicture("Background.png", kWidth, kHeight);
        // These six pictures share one sheet, while the background is a picture of its own, so the
        // quads do not all draw from the same image.
        harness.addPack("Menu", {{"Title.png", 600, 150},
                                 {"Button.png", 220, 90},
                                 {"Icon.png", 64, 64},
                                 {"Star.png", 40, 40},
                                 {"Cloud.png", 96, 64},
                                 {"Dot.png", 48, 48}});
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tpack/Menu.plist", "tpack/Menu.png");
        scene = Scene::create();
        Sprite* bg = Sprite::create("Background.png");
        bg->setPosition(kWidth / 2.f, kHeight / 2.f);
        // The z of -1 puts the background under everything else.
        scene->addChild(bg, -1);
        Sprite* title = Sprite::createWithSpriteFrameName("Title.png");
        title->setPosition(683, 640);
        scene->addChild(title);
        for (int i = 0; i < 6; ++i) {
            Node* button = Node::create();
            // Three columns at x 300, 680 and 1060, in two rows at y 380 and 220.
            button->setPosition(300.f + static_cast<float>(i % 3) * 380.f, 380.f - static_cast<float>(i / 3) * 160.f);
            button->setCascadeOpacityEnabled(true);
            Sprite* face = Sprite::createWithSpriteFrameName("Button.png");
            Sprite* icon = Sprite::createWithSpriteFrameName("Icon.png");
            icon->setPosition(-70, 0);
            Sprite* star = Sprite::createWithSpriteFrameName("Star.png");
            star->setPosition(90, 30);
            star->setRotation(15.f);
            button->addChild(face);
            button->addChild(icon);
            button->addChild(star);
            scene->addChild(button, 1);
        }
        for (int i = 0; i < 130; ++i) {
            Sprite* d = Sprite::createWithSpriteFrameName(i % 3 == 0 ? "Cloud.png" : "Dot.png");
            // The multiplications scatter the decorations but give the same places on each run, so
            // results can be compared: i = 15 lands at x 1455 % 1366 = 89 and y 795 % 768 = 27.
            d->setPosition(static_cast<float>((i * 97) % kWidth), static_cast<float>((i * 53) % kHeight));
            if (i % 5 == 0) d->setScale(1.5f);
            if (i % 7 == 0) d->setRotation(static_cast<float>(i));
            if (i % 4 == 0) d->setOpacity(180);
            // Even decorations share z 0 with the title, and odd ones share z 1 with the buttons.
            scene->addChild(d, i % 2);
        }
        Director::getInstance()->runWithScene(scene.get());
        harness.frames(1);
    }
    FrameSetup setup() const { return frameSetupFor(*harness.view(), kWidth, kHeight); }
};

// The same quads, worked out once, drawn straight with SDL.
struct RawLoop {
    SDL_Renderer* renderer;
    struct Draw {
        SDL_Texture* texture;
        SDL_Vertex v[4];
    };
    std::vector<Draw> draws;
    // Keyed by the engine's texture, so quads with the same picture share one upload and the
    // destructor frees each SDL texture once.
    std::unordered_map<const Texture2D*, SDL_Texture*> textures;

    // Runs the real pass once over a recording renderer and copies the quads it emits, in their
    // order. That keeps both sides on the same work; a change to the menu reaches the raw loop by
    // itself.
    RawLoop(SDL_Renderer* r, const MenuScene& menu) : renderer(r) {
        NullRenderer recorder;
        RenderPass pass(recorder);
        const FrameSetup setup = menu.setup();
        pass.renderFrame(menu.scene.get(), setup);
        for (const DrawCall& c : recorder.callsOf(DrawCall::Kind::Quad)) {
            Draw d{upload(c.texture), {}};
            for (int i = 0; i < 4; ++i) {
                const Vertex& v = c.quad.v[static_cast<std::size_t>(i)];
                // The engine's y runs up and SDL's runs down, so y is flipped: with a design
                // height of 768, y 640 becomes 128. No scale is applied, which holds only while
                // the design size equals the canvas size.
                d.v[i].position = SDL_FPoint{v.position.x, setup.designSize.height - v.position.y};
                d.v[i].color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
                d.v[i].tex_coord = SDL_FPoint{v.uv.x, v.uv.y};
            }
            draws.push_back(d);
        }
    }
    ~RawLoop() {
        for (auto& [key, texture] : textures) SDL_DestroyTexture(texture);
    }
    SDL_Texture* upload(const Texture2D* t) {
        auto it = textures.find(t);
        if (it != textures.end()) return it->second;
        SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             t->getPixelsWide(), t->getPixelsHigh());
        // The pitch is the width times 4, as RGBA32 takes four bytes per pixel and the rows follow
        // each other without padding.
        SDL_UpdateTexture(tex, nullptr, t->getPixelsRGBA().data(), t->getPixelsWide() * 4);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        // Blending lets the decorations with an opacity of 180 show what lies under them.
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        textures.emplace(t, tex);
        return tex;
    }
    void frame() {
        // Two triangles that share the edge from corner 1 to corner 2. This relies on corners 0
        // and 3 being opposite each other; corners listed around the edge of the quad would need
        // other indices.
        static constexpr int kIndices[6] = {0, 1, 2, 2, 1, 3};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Draw& d : draws) SDL_RenderGeometry(renderer, d.texture, d.v, 4, kIndices, 6);
        // SDL may queue draw calls, so the flush makes it carry them out inside the timed frame.
        SDL_RenderFlush(renderer);
    }
};

// The order of the members matters. The raw loop needs the menu and the canvas's renderer when it
// is built, and since members are destroyed in reverse, it frees its textures while that renderer
// still exists.
struct Bench {
    MenuScene menu;
    SoftwareCanvas canvas{kWidth, kHeight};
    SdlRenderer renderer{canvas.renderer(), canvas.surface()};
    RenderPass pass{renderer};
    RawLoop raw{canvas.renderer(), menu};
    // Worked out once here, so the timed frames do not include it.
    FrameSetup setup = menu.setup();

    void passFrame() { pass.renderFrame(menu.scene.get(), setup); }
};

// Bench is built before the loop, so making the scene, recording the quads and uploading the raw
// textures are not timed.
void BM_RenderRawGeometry(benchmark::State& state) {
    Bench b;
    for (auto _ : state) b.raw.frame();
    state.counters["quads"] = static_cast<double>(b.raw.draws.size());
}

void BM_RenderPass(benchmark::State& state) {
    Bench b;
    b.passFrame();  // uploads happen once, outside the timing
    for (auto _ : state) b.passFrame();
}

// Both sides take turns within each iteration, so a slower or faster spell of the machine touches
// both and largely cancels out in the ratio.
void BM_RenderPassOverRaw(benchmark::State& state) {
    Bench b;
    // Warms up the pass only; the raw loop uploaded its textures when it was built.
    b.passFrame();
    using Clock = std::chrono::steady_clock;
    Clock::duration passTime{}, rawTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        b.raw.frame();
        // t1 ends the raw frame and starts the pass frame, so the two spans meet without a gap.
        const auto t1 = Clock::now();
        b.passFrame();
        const auto t2 = Clock::now();
        rawTime += t1 - t0;
        passTime += t2 - t1;
    }
    // The times are means per iteration, but the ratio comes from the totals, as the count would
    // cancel out: means of 400 and 500 microseconds give 500 / 400 = 1.25.
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_us"] = std::chrono::duration<double, std::micro>(rawTime).count() / n;
    state.counters["pass_us"] = std::chrono::duration<double, std::micro>(passTime).count() / n;
    state.counters["ratio"] = static_cast<double>(passTime.count()) / static_cast<double>(rawTime.count());
}

}  // namespace

// The unit applies to the times the library reports; raw_us and pass_us are converted by hand
// above.
BENCHMARK(BM_RenderRawGeometry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderPassOverRaw)->Unit(benchmark::kMicrosecond);
