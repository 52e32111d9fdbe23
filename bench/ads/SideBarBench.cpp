// The cross-promotion side bar built from a list of 100 icon ads whose pictures are on disk
// and checked (as a download leaves them), then frames drawn on a 1366 x 768 software
// renderer (40, and on until every picture shown has been decoded and drawn): the build,
// the pop-in and the first draw of every picture shown. Per icon size:
//   worst_frame_ms  the slowest frame, the build's included (goal: under 16.7)
//   held_MiB        pixels of cross-promotion textures held at the end, 4 bytes each
//   heap_MiB        heap grown over the build and the frames
// 2048 x 2048 icons are over the icons' cap, 512 x 512 sit at it, 64 x 64 are small.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "ads/PromoPicture.h"
#include "ads/PromoPictureDecoder.h"
#include "ads/RuvelInternalAds.h"
#include "ads/SideAdsBar.h"
#include "app/Director.h"
#include "app/ViewFrame.h"
#include "base/FileUtils.h"
#include "render/RenderPass.h"
#include "render/SdlRenderer.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "support/FixturePack.h"
#include "support/Harness.h"

using namespace engine;

namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr int kIcons = 100;
constexpr int kFrames = 40;

double heapBytes() { return static_cast<double>(mallinfo2().uordblks); }

struct SideBarScene {
    testsupport::Harness harness{static_cast<float>(kWidth), static_cast<float>(kHeight)};
    SoftwareCanvas canvas{kWidth, kHeight};
    SdlRenderer renderer{canvas.renderer(), canvas.surface()};
    RenderPass pass{renderer};

    explicit SideBarScene(int iconSide) {
        harness.addPicture("internal/PanelMoreGames.png", 130, 180);
        harness.addPicture("internal/PanelIconAds.png", 110, 110);
        harness.addPicture("internal/IconMore1.png", 100, 100);
        harness.addPicture("internal/data/PanelGameAd.png", 120, 60);
        // One picture file, copied under every ad's name: the same bytes a download brings.
        const std::string first = RuvelInternalAds::getAdImagePath(1);
        testsupport::writeFixturePng(first, iconSide, iconSide);
        const std::string bytes = FileUtils::getInstance().getStringFromFile(first);
        RuvelInternalAds::adsVector.clear();
        for (int id = 1; id <= kIcons; ++id) {
            const std::string path = RuvelInternalAds::getAdImagePath(id);
            if (id > 1) FileUtils::getInstance().writeStringToFile(bytes, path);
            // The download's check, done where the download does it: not on the frames.
            PromoPicture::remember(path, PromoPicture::inspect(path, PromoPicture::kLargestSide));
            RuvelInternalAds::adsVector.push_back(AdsStruct{id, 0, "icon_" + std::to_string(id), "", true});
        }
        RuvelInternalAds::viewLogSender = [](const std::string&) {};
    }
    ~SideBarScene() {
        RuvelInternalAds::adsVector.clear();
        RuvelInternalAds::viewLogSender = nullptr;
        PromoPicture::forgetAll();
    }

    // Milliseconds of one frame: update, then draw.
    double frame(Scene* scene, const FrameSetup& setup, const std::function<void()>& before = {}) {
        const auto t0 = std::chrono::steady_clock::now();
        if (before) before();
        Director::getInstance()->mainLoop(1.f / 60.f);
        pass.renderFrame(scene, setup);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

void BM_SideBarFrames(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    SideBarScene bench(side);
    const FrameSetup setup = frameSetupFor(*bench.harness.view(), kWidth, kHeight);
    double worst = 0.0, held = 0.0, heap = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        RefPtr<Scene> scene(Scene::create());
        Layer* layer = Layer::create();
        scene->addChild(layer, 0, 1);
        Director::getInstance()->runWithScene(scene.get());
        bench.frame(scene.get(), setup);
        const double heapBefore = heapBytes();
        state.ResumeTiming();

        worst = std::max(worst, bench.frame(scene.get(), setup, [&] { RuvelInternalAds::addSideAds(layer, Vec2::ZERO, 5, 0); }));
        for (int i = 1; i < kFrames; ++i) worst = std::max(worst, bench.frame(scene.get(), setup));
        // Until every picture shown has its pixels (decoded on a worker) and was drawn.
        for (int i = 0; i < 6000 && PromoPictureDecoder::inFlight() > 0; ++i)
            worst = std::max(worst, bench.frame(scene.get(), setup));
        worst = std::max(worst, bench.frame(scene.get(), setup));

        state.PauseTiming();
        held = static_cast<double>(PromoPicture::heldPixels()) * 4.0 / (1 << 20);
        heap = std::max(heap, (heapBytes() - heapBefore) / (1 << 20));
        layer->removeAllChildren();
        bench.frame(scene.get(), setup);
        PromoPicture::releaseUnused();
        state.ResumeTiming();
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["held_MiB"] = held;
    state.counters["heap_MiB"] = heap;
    state.counters["budget_MiB"] = static_cast<double>(PromoPicture::kBudgetPixels) * 4.0 / (1 << 20);
}

}  // namespace

BENCHMARK(BM_SideBarFrames)->Arg(2048)->Arg(512)->Arg(64)->Iterations(5)->Unit(benchmark::kMillisecond);
