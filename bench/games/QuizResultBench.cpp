// The star result dialog's frames on the software renderer at 1366 x 768, drawn from the
// generated asset pack: the whole three-star sequence (fireworks at 1.15, 1.65 and
// 2.15 s, flights at 3.8, 4.55 and 5.3 s) and, as a stress case, three fireworks fired
// at once. Each frame is one step of the engine's loop and one draw. The worst frame is
// reported against the median frame of the main menu drawn the same way, and against
// the 16.7 ms budget of a 60 Hz display. Frames are timed in the thread's processor time
// (worst_wall_ms gives the wall clock's worst, which a loaded machine inflates).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/Director.h"
#include "app/FrameStats.h"
#include "app/GLView.h"
#include "app/ViewFrame.h"
#include "base/FileUtils.h"
#include "core/GlobalVar.h"
#include "core/RuvelRes.h"
#include "flow/SceneMenu.h"
#include "games/DialogResultBintang.h"
#include "games/SceneGameCepatTepat.h"
#include "particles/ParticleSystem.h"
#include "render/RenderPass.h"
#include "render/SdlRenderer.h"
#include "scene/Scene.h"
#include "support/Harness.h"
#include "support/TestHost.h"

using namespace engine;

namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr float kDt = 1.f / 60.f;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kPacks = 14;
// The three-star sequence ends with Replay's pop at 6.15 s and the input at 6.5 s.
constexpr int kSequenceFrames = 7 * 60;
constexpr int kMenuFrames = 240;

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Game {
    testsupport::TestHost host;
    testsupport::Harness harness{static_cast<float>(kWidth), static_cast<float>(kHeight)};
    SoftwareCanvas canvas{kWidth, kHeight};
    SdlRenderer renderer{canvas.renderer(), canvas.surface()};
    RenderPass pass{renderer};
    FrameSetup setup;

    Game() {
        FileUtils::getInstance().setAssetRoot(ZP_ASSET_ROOT);
        harness.view()->setDesignResolutionSize(1366.f, 768.f, ResolutionPolicy::FIXED_HEIGHT);
        GlobalVar::winSize = Vec2(1366.f, 768.f);
        GlobalVar::relativeSize = Vec2((1366.f - 1024.f) / 2.f, 0.f);
        for (int i = 0; i < kPacks; ++i) RuvelRes::loadTexturePack("ZorvanPelkaro-" + std::to_string(i));
        setup = frameSetupFor(*harness.view(), kWidth, kHeight);
    }

    // One loop step and one draw, in milliseconds of this thread's processor time: on a
    // shared machine the wall clock also counts the time the thread waited for a core.
    // The wall time of the frame goes to `wall`.
    double frame(double* wall = nullptr) {
        const auto t0 = Clock::now();
        const double c0 = threadMs();
        Director::getInstance()->mainLoop(kDt);
        pass.renderFrame(Director::getInstance()->getRunningScene(), setup);
        if (wall) *wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        return threadMs() - c0;
    }
    static double threadMs() { return platform::threadCpuSeconds() * 1e3; }

    void show(Scene* scene) {
        Director* d = Director::getInstance();
        if (d->getRunningScene())
            d->replaceScene(scene);
        else
            d->runWithScene(scene);
        // Past the switch, and every picture uploaded once, outside the timing.
        for (int i = 0; i < 3; ++i) frame();
    }

    // The main menu's frames, drawn the same way: the yardstick of an ordinary frame.
    struct MenuFrames {
        double median = 0.0, worst = 0.0;
    };
    MenuFrames menuFrames() {
        show(SceneMenu::scene());
        std::vector<double> times;
        for (int i = 0; i < kMenuFrames; ++i) times.push_back(frame());
        return {median(times), *std::max_element(times.begin(), times.end())};
    }

    // A quiz of the letters whose time is up, its clock stopped, and the dialog for
    // `stars` over it, as the time-out leaves them.
    DialogResultBintang* dialogOver(int stars) {
        SceneGameCepatTepat::kategori = 2;
        show(SceneGameCepatTepat::scene());
        auto* quiz = dynamic_cast<SceneGameCepatTepat*>(Director::getInstance()->getRunningScene()->getChildByTag(1));
        quiz->stopAllActions();
        quiz->unschedule("updateTimer");
        quiz->timeUp = quiz->frozen = true;
        GlobalVar::resultsStar = stars;
        auto* d = new DialogResultBintang();
        d->init();
        d->autorelease();
        quiz->addChild(d, SceneGameCepatTepat::kDialogZ);
        quiz->dialog = d;
        return d;
    }
};

void report(benchmark::State& state, const Game::MenuFrames& menuFrames, const std::vector<double>& worst,
            const std::vector<double>& medians) {
    const double w = *std::max_element(worst.begin(), worst.end());
    const double menu = menuFrames.median;
    state.counters["menu_median_ms"] = menu;
    // The menu's own worst frame shows how much the machine's load alone adds.
    state.counters["menu_worst_ms"] = menuFrames.worst;
    state.counters["worst_ms"] = w;
    state.counters["median_ms"] = median(medians);
    state.counters["worst_over_menu_median"] = menu > 0.0 ? w / menu : 0.0;
    state.counters["budget_ms"] = kBudgetMs;
    state.counters["within_budget"] = w <= kBudgetMs ? 1.0 : 0.0;
}

// The whole three-star sequence, frame by frame.
void BM_StarDialogThreeStars(benchmark::State& state) {
    Game game;
    const Game::MenuFrames menu = game.menuFrames();
    std::vector<double> worst, medians;
    double worstWall = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        game.dialogOver(3);
        state.ResumeTiming();
        std::vector<double> times;
        double wall = 0.0;
        for (int i = 0; i < kSequenceFrames; ++i) {
            times.push_back(game.frame(&wall));
            worstWall = std::max(worstWall, wall);
        }
        worst.push_back(*std::max_element(times.begin(), times.end()));
        medians.push_back(median(times));
    }
    report(state, menu, worst, medians);
    state.counters["worst_wall_ms"] = worstWall;
}

// Three fireworks fired in the same frame over the dialog, through their whole life.
void BM_StarDialogThreeFireworksAtOnce(benchmark::State& state) {
    Game game;
    const Game::MenuFrames menu = game.menuFrames();
    std::vector<double> worst, medians;
    double worstWall = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        DialogResultBintang* d = game.dialogOver(0);
        for (int i = 0; i < DialogResultBintang::kStarCount; ++i)
            d->addChild(DialogResultBintang::createFirework(d->starSprites[static_cast<std::size_t>(i)]->getPosition()), 1);
        state.ResumeTiming();
        std::vector<double> times;
        double wall = 0.0;
        // The bursts emit for 0.5 s and their sparks live up to 1 s more.
        for (int i = 0; i < 90; ++i) {
            times.push_back(game.frame(&wall));
            worstWall = std::max(worstWall, wall);
        }
        worst.push_back(*std::max_element(times.begin(), times.end()));
        medians.push_back(median(times));
    }
    report(state, menu, worst, medians);
    state.counters["worst_wall_ms"] = worstWall;
}

}  // namespace

BENCHMARK(BM_StarDialogThreeStars)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StarDialogThreeFireworksAtOnce)->Unit(benchmark::kMillisecond)->Iterations(10);
