// One frame of dragging the list of the 99 names (a move of the thumb sets the y of all
// 495 row nodes inside the clipped window, then the scene's update and its drawing on a
// 1366 x 768 software renderer) against one frame of the pillars' page scene, on the
// generated placeholder pictures. BM_ListDragOverPillarPage reports both in ms, their
// ratio, and whether the drag frame keeps within a 60 Hz frame (16.7 ms).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "ads/RuvelAds.h"
#include "app/Director.h"
#include "app/ViewFrame.h"
#include "base/FileUtils.h"
#include "core/CustomVar.h"
#include "core/GlobalVar.h"
#include "core/RuvelRes.h"
#include "lessons/Scene1RukunIslam2.h"
#include "lessons/Scene9AsmaulHusna2.h"
#include "render/RenderPass.h"
#include "render/SdlRenderer.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "support/Harness.h"
#include "support/TestHost.h"

using namespace engine;

namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr float kDt = 1.f / 60.f;
constexpr double kBudgetMs = 16.7;

// The game on the generated pictures, with the lessons' texture packs loaded.
struct Game {
    testsupport::Harness harness{static_cast<float>(kWidth), static_cast<float>(kHeight)};
    testsupport::TestHost host;

    Game() {
        FileUtils::getInstance().setAssetRoot(ZP_ASSET_ROOT);
        GlobalVar::winSize = Vec2(kWidth, kHeight);
        GlobalVar::relativeSize = Vec2((kWidth - 1024.f) / 2.f, 0.f);
        RuvelAds::_isFirstAd = false;
        for (const char* pack : {"ZorvanPelkaro-0", "ZorvanPelkaro-2", "ZorvanPelkaro-6"})
            RuvelRes::loadTexturePack(pack);
    }
};

// A screen drawn by the engine's pass on the software renderer.
struct Screen {
    SoftwareCanvas canvas{kWidth, kHeight};
    SdlRenderer renderer{canvas.renderer(), canvas.surface()};
    RenderPass pass{renderer};
    FrameSetup setup;

    explicit Screen(const testsupport::Harness& h) : setup(frameSetupFor(*h.view(), kWidth, kHeight)) {}
    void draw() { pass.renderFrame(Director::getInstance()->getRunningScene(), setup); }
};

struct PillarPage {
    Game game;
    Screen screen{game.harness};

    PillarPage() {
        CustomVar::page = 1;
        Director::getInstance()->runWithScene(Scene1RukunIslam2::scene());
        game.harness.frames(2);
        screen.draw();  // pictures uploaded once, outside the timing
    }
    void frame() {
        Director::getInstance()->mainLoop(kDt);
        screen.draw();
    }
};

struct ListDrag {
    Game game;
    Screen screen{game.harness};
    Scene9AsmaulHusna2* list = nullptr;
    Vec2 thumb;
    int step = 0;

    ListDrag() {
        Director::getInstance()->runWithScene(Scene9AsmaulHusna2::scene());
        game.harness.frames(2);
        list = game.harness.layerAs<Scene9AsmaulHusna2>();
        thumb = list->scrollThumb->getPosition();
        Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(0, thumb);
        screen.draw();  // text rasterised once, outside the timing
    }
    void frame() {
        // Down and up the track, a new height every frame, so every frame moves every row.
        step = (step + 1) % 400;
        const float t = 584.f - static_cast<float>(step < 200 ? step : 400 - step) * 2.f;
        Director::getInstance()->getEventDispatcher()->dispatchTouchMoved(0, {thumb.x, t});
        Director::getInstance()->mainLoop(kDt);
        screen.draw();
    }
};

void BM_PillarPageFrame(benchmark::State& state) {
    PillarPage scene;
    for (auto _ : state) scene.frame();
}

void BM_ListDragFrame(benchmark::State& state) {
    ListDrag scene;
    for (auto _ : state) scene.frame();
    state.counters["rows_moved"] = static_cast<double>(5 * Scene9AsmaulHusna2::kRows);
}

// Both scenes live in one director, so they run one after the other, each measured in
// its own half of the iteration.
void BM_ListDragOverPillarPage(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration pillarTime{}, listTime{};
    for (auto _ : state) {
        state.PauseTiming();
        auto pillar = std::make_unique<PillarPage>();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        for (int i = 0; i < 30; ++i) pillar->frame();
        pillarTime += Clock::now() - t0;
        state.PauseTiming();
        pillar.reset();
        auto list = std::make_unique<ListDrag>();
        state.ResumeTiming();
        const auto t1 = Clock::now();
        for (int i = 0; i < 30; ++i) list->frame();
        listTime += Clock::now() - t1;
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    const double frames = 30.0 * static_cast<double>(state.iterations());
    const double pillarMs = std::chrono::duration<double, std::milli>(pillarTime).count() / frames;
    const double listMs = std::chrono::duration<double, std::milli>(listTime).count() / frames;
    state.counters["pillar_ms"] = pillarMs;
    state.counters["list_ms"] = listMs;
    state.counters["ratio"] = pillarMs > 0 ? listMs / pillarMs : 0.0;
    state.counters["within_16_7ms"] = listMs <= kBudgetMs ? 1.0 : 0.0;
}

}  // namespace

BENCHMARK(BM_PillarPageFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListDragFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListDragOverPillarPage)->Unit(benchmark::kMillisecond)->Iterations(3);


