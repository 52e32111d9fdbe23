// Whole drawn frames of the real screens on SDL's software renderer at 1366 x 768, or at
// the output size ZP_BENCH_SIZE gives (WIDTHxHEIGHT), drawn as the headless runner draws
// (at the design size, scaled once). The
// repository's tour is played on the generated asset pack; at each screenshot the screen
// as it stands is drawn kShotFrames times, and the splash and every transition are drawn
// on each of their frames as they run. Those frames include the game's update and the
// input handled before it, where the splash preloads and the next screen is built.
// Each frame is timed through the render pass and, in the same run on the same canvas,
// as the floor: the same draws replayed as bare SDL calls. Each screen is one benchmark
// whose iterations are its frames (manual time, so "Time" is the mean frame), with
// counters:
//   median_ms, p99_ms, worst_ms   the whole frame: update (splash, transitions) and draw
//   cpu_median_ms, cpu_p99_ms,    the same in the main thread's CPU time, which a loaded
//   cpu_worst_ms                  machine's waits for a core leave out
//   worst_at                      which frame of the series was the worst, from 0
//   draw_worst_ms                 the pass's draw alone, at its worst
//   floor_ms                      the floor's median
//   ratio                         the pass's median draw over the floor's median
//   floor_diff_px                 pixels where the floor's picture differs from the pass's
//                                 (on the series' first frame): 0 when both drew the same

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RawFloor.h"
#include "TourFrames.h"
#include "ads/RuvelInternalAds.h"
#include "app/Director.h"
#include "app/FrameStats.h"
#include "app/GLView.h"
#include "app/Tour.h"
#include "app/ViewFrame.h"
#include "base/FileUtils.h"
#include "core/AppDelegate.h"
#include "net/HttpClient.h"
#include "render/RenderPass.h"
#include "render/SdlRenderer.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "support/Harness.h"
#include "support/TestHost.h"

using namespace engine;

namespace {

struct OutputSize {
    int width = 1366;
    int height = 768;
};

OutputSize benchSize() {
    OutputSize size;
    int w = 0, h = 0;
    const char* asked = std::getenv("ZP_BENCH_SIZE");
    if (asked && std::sscanf(asked, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192)
        size = OutputSize{w, h};
    return size;
}

const OutputSize kSize = benchSize();
const int kWidth = kSize.width;
const int kHeight = kSize.height;
constexpr int kShotFrames = 120;
constexpr float kFrameSeconds = 1.f / 60.f;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Wall and main-thread CPU milliseconds since it was made.
struct Stopwatch {
    Clock::time_point wall = Clock::now();
    double cpu = platform::threadCpuSeconds();
    double wallMs() const { return msSince(wall); }
    double cpuMs() const { return (platform::threadCpuSeconds() - cpu) * 1000.0; }
};

struct ScreenFrames {
    std::string name;
    std::vector<double> updateMs;  // 0 where the screen was redrawn as it stands
    std::vector<double> drawMs;
    std::vector<double> updateCpuMs;
    std::vector<double> drawCpuMs;
    std::vector<double> floorMs;
    long floorDiffPixels = -1;  // -1: not compared
};

// Pixels where some channel differs by more than rounding.
long differingPixels(const RgbaImage& a, const RgbaImage& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return static_cast<long>(std::max(a.pixels.size(), b.pixels.size()) / 4);
    long count = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4)
        for (std::size_t c = 0; c < 4; ++c)
            if (std::abs(static_cast<int>(a.pixels[i + c]) - static_cast<int>(b.pixels[i + c])) > 2) {
                ++count;
                break;
            }
    return count;
}

// The screen a scene shows: its layer's name, else its own.
std::string screenName(const Scene* scene) {
    if (!scene) return "none";
    const Node* layer = scene->getChildByTag(1);
    return layer ? layer->getDescription() : scene->getDescription();
}

// "dir/07-menu.png" -> "menu"
std::string shotName(const std::string& path) {
    std::string name = std::filesystem::path(path).stem().string();
    const std::size_t dash = name.find('-');
    return dash == std::string::npos ? name : name.substr(dash + 1);
}

// Plays the tour as the headless runner does, drawing and timing on the way.
class MeasuringDriver : public platform::TourDriver {
public:
    MeasuringDriver(testsupport::Harness& harness, std::vector<ScreenFrames>& out)
        : _h(harness), _out(out), _floor(_canvas.renderer()) {
        _renderer.setDrawAtDesignSize(true);
    }

    bool canvasOk() const { return _canvas.ok(); }

    void advance(float seconds) override {
        Director* director = Director::getInstance();
        // Held through the frame, so that a scene that ends in it can still be asked what
        // it was and its address is not taken by the next one.
        const RefPtr<Scene> before = director->getRunningScene();
        const bool wasTransition = dynamic_cast<const TransitionScene*>(before.get()) != nullptr;
        const Stopwatch update;
        director->mainLoop(seconds);
        const double updateMs = update.wallMs() + std::exchange(_inputMs, 0.0);
        const double updateCpuMs = update.cpuMs() + std::exchange(_inputCpuMs, 0.0);
        const Scene* after = director->getRunningScene();
        // A transition's frames run from the one that starts it to the one that ends it.
        if (auto* t = dynamic_cast<const TransitionScene*>(after)) {
            if (_live != Live::Transition || after != before.get())
                beginLive("transition-" + screenName(t->getOutScene()) + "-to-" + screenName(t->getInScene()));
            _live = Live::Transition;
        } else if (wasTransition && _live == Live::Transition) {
            _live = Live::TransitionEnd;
        } else if (after && screenName(after) == "SceneSplash") {
            if (_live != Live::Splash) beginLive("splash");
            _live = Live::Splash;
        } else {
            _live = Live::None;
            return;
        }
        drawFrame(updateMs, updateCpuMs);
    }
    // Input is handled inside a frame, as the window does: a tap that builds the next
    // screen counts in the frame after it.
    void touchDown(const Vec2& p) override {
        timedInput([&] { _h.touchDown(p); });
    }
    void touchMove(const Vec2& p) override {
        timedInput([&] { _h.touchMove(p); });
    }
    void touchUp(const Vec2& p) override {
        timedInput([&] { _h.touchUp(p); });
    }
    void backDown() override {
        timedInput([&] { _h.backPressed(); });
    }
    void backUp() override {
        timedInput([&] { _h.backReleased(); });
    }
    bool ended() const override { return Director::getInstance()->hasEnded(); }

    bool screenshot(const std::string& path) override {
        // A screenshot in the middle of the splash or a transition leaves its frames one
        // series.
        ScreenFrames& s = begin(shotName(path));
        const Scene* scene = Director::getInstance()->getRunningScene();
        const FrameSetup setup = frameSetupFor(*_h.view(), kWidth, kHeight);
        _floor.record(scene, setup);
        compare(s, scene, setup);
        // Pass and floor in turn, so that both see the same load on the machine.
        for (int i = 0; i < kShotFrames; ++i) {
            const Stopwatch draw;
            _pass.renderFrame(scene, setup);
            s.drawMs.push_back(draw.wallMs());
            s.drawCpuMs.push_back(draw.cpuMs());
            const auto start = Clock::now();
            _floor.replay();
            s.floorMs.push_back(msSince(start));
            s.updateMs.push_back(0.0);
            s.updateCpuMs.push_back(0.0);
        }
        return true;
    }

private:
    template <class F>
    void timedInput(F&& handle) {
        const Stopwatch input;
        handle();
        _inputMs += input.wallMs();
        _inputCpuMs += input.cpuMs();
    }

    ScreenFrames& begin(const std::string& name) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02zu-", _out.size() + 1);
        _out.push_back(ScreenFrames{prefix + name, {}, {}, {}, {}, {}, -1});
        return _out.back();
    }

    // The series of the splash or transition now running.
    void beginLive(const std::string& name) {
        begin(name);
        _liveIndex = _out.size() - 1;
    }

    // Both pictures of the recorded frame, read back outside any timing.
    void compare(ScreenFrames& s, const Scene* scene, const FrameSetup& setup) {
        _pass.renderFrame(scene, setup);
        const RgbaImage pass = _renderer.capture();
        _floor.replay();
        s.floorDiffPixels = differingPixels(pass, _renderer.capture());
    }

    void drawFrame(double updateMs, double updateCpuMs) {
        const Scene* scene = Director::getInstance()->getRunningScene();
        const FrameSetup setup = frameSetupFor(*_h.view(), kWidth, kHeight);
        ScreenFrames& s = _out[_liveIndex];
        const Stopwatch draw;
        _pass.renderFrame(scene, setup);
        const double drawMs = draw.wallMs();
        const double drawCpuMs = draw.cpuMs();
        _floor.record(scene, setup);
        const auto start = Clock::now();
        _floor.replay();
        s.floorMs.push_back(msSince(start));
        s.drawMs.push_back(drawMs);
        s.drawCpuMs.push_back(drawCpuMs);
        s.updateMs.push_back(updateMs);
        s.updateCpuMs.push_back(updateCpuMs);
        // Once a series, after its first frame was timed as it came.
        if (s.floorDiffPixels < 0) compare(s, scene, setup);
    }

    testsupport::Harness& _h;
    std::vector<ScreenFrames>& _out;
    SoftwareCanvas _canvas{kWidth, kHeight};
    SdlRenderer _renderer{_canvas.renderer(), _canvas.surface()};
    RenderPass _pass{_renderer};
    RawFloor _floor;
    enum class Live { None, Splash, Transition, TransitionEnd };
    Live _live = Live::None;
    std::size_t _liveIndex = 0;
    double _inputMs = 0.0;
    double _inputCpuMs = 0.0;
};

// The tour played once; false with the reason when it could not be.
bool playMeasuredTour(std::vector<ScreenFrames>& out, std::string& error) {
    if (!std::filesystem::is_regular_file(std::string(ZP_ASSET_ROOT) + ".assetgen-stamp")) {
        error = "the asset pack is not generated; build the `assets` target";
        return false;
    }
    platform::Tour tour;
    if (!platform::loadTour(ZP_TOUR_FILE, tour, error)) return false;
    // Nothing reaches the cross-promotion service.
    ::setenv("ZORVANPELKARO_CROSS_PROMO_URL", "", 1);
    testsupport::Harness harness(static_cast<float>(kWidth), static_cast<float>(kHeight));
    testsupport::TestHost host;
    FileUtils::getInstance().setAssetRoot(ZP_ASSET_ROOT);
    bool ok = false;
    {
        AppDelegate app;
        app.initGLContextAttrs();
        MeasuringDriver driver(harness, out);
        if (!driver.canvasOk()) {
            error = "no software renderer";
        } else if (!app.applicationDidFinishLaunching()) {
            error = "the game did not launch";
        } else {
            const platform::TourResult result =
                platform::playTour(tour, driver, harness.writablePath() + "shots", kFrameSeconds);
            ok = result.ok;
            if (!ok) error = result.error;
        }
        RuvelInternalAds::shutdown();
        HttpClient::destroyInstance();
    }
    return ok;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

void reportScreen(benchmark::State& state, const ScreenFrames& s) {
    std::vector<double> frameMs(s.drawMs.size()), frameCpuMs(s.drawMs.size());
    for (std::size_t i = 0; i < frameMs.size(); ++i) {
        frameMs[i] = s.updateMs[i] + s.drawMs[i];
        frameCpuMs[i] = s.updateCpuMs[i] + s.drawCpuMs[i];
    }
    std::size_t i = 0;
    for (auto _ : state) state.SetIterationTime(frameMs[i++ % frameMs.size()] / 1000.0);
    const double drawMedian = percentile(s.drawMs, 0.5);
    const double floorMedian = percentile(s.floorMs, 0.5);
    state.counters["median_ms"] = percentile(frameMs, 0.5);
    state.counters["p99_ms"] = percentile(frameMs, 0.99);
    const auto worst = std::max_element(frameMs.begin(), frameMs.end());
    state.counters["worst_ms"] = *worst;
    state.counters["worst_at"] = static_cast<double>(worst - frameMs.begin());
    state.counters["cpu_median_ms"] = percentile(frameCpuMs, 0.5);
    state.counters["cpu_p99_ms"] = percentile(frameCpuMs, 0.99);
    state.counters["cpu_worst_ms"] = *std::max_element(frameCpuMs.begin(), frameCpuMs.end());
    state.counters["draw_worst_ms"] = *std::max_element(s.drawMs.begin(), s.drawMs.end());
    state.counters["floor_ms"] = floorMedian;
    state.counters["ratio"] = floorMedian > 0.0 ? drawMedian / floorMedian : 0.0;
    state.counters["floor_diff_px"] = static_cast<double>(s.floorDiffPixels);
}

}  // namespace

void registerTourFrameBenchmarks() {
    auto screens = std::make_shared<std::vector<ScreenFrames>>();
    std::string error;
    if (!playMeasuredTour(*screens, error)) {
        benchmark::RegisterBenchmark("TourFrame/tour", [error](benchmark::State& state) {
            for (auto _ : state) {
            }
            state.SkipWithError(error.c_str());
        })->Iterations(1);
        return;
    }
    for (std::size_t i = 0; i < screens->size(); ++i) {
        const ScreenFrames& s = (*screens)[i];
        if (s.drawMs.empty()) continue;
        benchmark::RegisterBenchmark(("TourFrame/" + s.name).c_str(),
                                     [screens, i](benchmark::State& state) { reportScreen(state, (*screens)[i]); })
            ->Iterations(static_cast<benchmark::IterationCount>(s.drawMs.size()))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}
