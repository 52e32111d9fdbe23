// What a web view costs the frame loop while it is open: one frame of a scene holding a
// web view nested a few layers deep (its rectangle and visibility worked out and handed to
// the page engine every frame), against the same scene without it.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "app/Director.h"
#include "app/GtkWebView.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "support/Harness.h"
#include "support/LoopbackServer.h"
#include "support/ProcessTree.h"
#include "support/WaitFor.h"
#include "support/XServer.h"
#include "ui/ScriptedWebView.h"
#include "ui/WebView.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;

void runFrames(benchmark::State& state, bool withView) {
    testsupport::Harness harness;
    ScriptedWebView::install();
    Scene* scene = Scene::create();
    Node* parent = scene;
    for (int depth = 0; depth < 4; ++depth) {
        Layer* layer = Layer::create();
        layer->setPosition(10.f, 5.f);
        parent->addChild(layer);
        parent = layer;
    }
    if (withView) {
        WebView* view = WebView::create();
        view->setPosition(683.f, 321.5f);
        view->setContentSize(Size(1366.f, 643.f));
        parent->addChild(view);
    }
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop(kDt);
    for (auto _ : state) Director::getInstance()->mainLoop(kDt);
    Director::destroyInstance();
    ScriptedWebView::uninstall();
}

void BM_FrameWithoutWebView(benchmark::State& state) { runFrames(state, false); }
void BM_FrameWithWebView(benchmark::State& state) { runFrames(state, true); }

}  // namespace

BENCHMARK(BM_FrameWithoutWebView);
BENCHMARK(BM_FrameWithWebView);

// What a real page costs in memory and what it leaves behind (run alone:
// --benchmark_filter=WebPageMemory): in an X server of its own, a page from a loopback
// server shown in a window the way the game shows one, then closed, twenty times. The
// figures (MB) are resident memory: this process alone, with the web host and WebKit's
// processes ("all"), and this process's anonymous pages ("anon").
namespace {

struct PageWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;

    bool open(std::string& why) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return (why = SDL_GetError()), false;
        window = SDL_CreateWindow("pages", 0, 0, 1366, 768, SDL_WINDOW_SHOWN);
        renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!renderer || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            return (why = "no X11 window"), false;
        platform::EmbedTarget target;
        target.x11Window = static_cast<unsigned long>(info.info.x11.window);
        target.toWindow = [](const Rect& d, Rect& w) {
            w = Rect(d.origin.x, 768.f - d.origin.y - d.size.height, d.size.width, d.size.height);
            return true;
        };
        platform::GtkWebViews::install(target);
        return true;
    }
    ~PageWindow() {
        platform::GtkWebViews::uninstall();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void frame() {
        Director::getInstance()->mainLoop(kDt);
        platform::GtkWebViews::pump();
        SDL_PumpEvents();
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    bool runUntil(const std::function<bool()>& done) {
        return testsupport::waitFor(done, [this] { frame(); });
    }
};

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ownMb() { return static_cast<double>(testsupport::ownResidentKb()) / 1024.0; }
double ownAnonymousMb() { return static_cast<double>(testsupport::ownAnonymousKb()) / 1024.0; }
bool webProcess(const testsupport::ProcessInfo& p) { return p.name.rfind("WebKit", 0) == 0 || p.name == "zp_webhost"; }
double withWebKitMb() {
    long kb = testsupport::ownResidentKb();
    for (const auto& p : testsupport::descendants())
        if (webProcess(p)) kb += p.residentKb;
    return static_cast<double>(kb) / 1024.0;
}
// What they hold together, each shared page once.
double withWebKitProportionalMb() {
    long kb = testsupport::ownProportionalKb();
    for (const auto& p : testsupport::descendants())
        if (webProcess(p)) kb += p.proportionalKb;
    return static_cast<double>(kb) / 1024.0;
}

std::string cataloguePage() {
    std::string body = "<html><head><style>div{display:inline-block;width:200px;height:150px;margin:8px;"
                       "background:linear-gradient(#8cf,#fc8);border-radius:12px;font:20px sans-serif}"
                       "</style></head><body>";
    for (int i = 0; i < 60; ++i) body += "<div><a href='/app" + std::to_string(i) + "'>App " + std::to_string(i) + "</a></div>";
    return body + "</body></html>";
}

void BM_WebPageMemory(benchmark::State& state) {
    if (!testsupport::XServer::instance().ok()) {
        state.SkipWithError(testsupport::XServer::instance().why().c_str());
        return;
    }
    if (!platform::GtkWebViews::compiledIn()) {
        state.SkipWithError("this build has no web engine");
        return;
    }
    Director::destroyInstance();
    PageWindow window;
    std::string why;
    if (!window.open(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    testsupport::LoopbackServer server;
    server.serve("/catalogue", cataloguePage(), 200, "text/html");
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    window.frame();

    struct Figures {
        double menu = 0, openGame = 0, openAll = 0, closed = 0, after20All = 0;
        double menuPss = 0, openAllPss = 0, after20AllPss = 0;
        double menuAnon = 0, closedAnon = 0, after20Anon = 0;
        // With the page open: each of the processes the page needs.
        double openHost = 0, openWeb = 0, openNetwork = 0;
        // The frame in which a page is asked for (its node made, its load asked, the
        // frame run): the first of the run, and the longest of the later ones.
        double firstOpenMs = 0, firstOpenCpuMs = 0, laterOpenMs = 0, laterOpenCpuMs = 0;
    } f;
    auto openingFrame = [&](WebView*& view, bool& finished) {
        const double wall0 = wallSeconds(), cpu0 = threadCpuSeconds();
        view = WebView::create();
        view->setPosition(683.f, 321.5f);
        view->setContentSize(Size(1366.f, 643.f));
        view->setOnDidFinishLoading([&finished](WebView*, const std::string&) { finished = true; });
        view->loadURL(server.url("/catalogue"));
        scene->addChild(view);
        window.frame();
        return std::make_pair((wallSeconds() - wall0) * 1000.0, (threadCpuSeconds() - cpu0) * 1000.0);
    };
    auto cycle = [&](bool first) {
        bool finished = false;
        WebView* view = nullptr;
        const auto [wallMs, cpuMs] = openingFrame(view, finished);
        if (first) {
            f.firstOpenMs = wallMs, f.firstOpenCpuMs = cpuMs;
        } else {
            f.laterOpenMs = std::max(f.laterOpenMs, wallMs), f.laterOpenCpuMs = std::max(f.laterOpenCpuMs, cpuMs);
        }
        window.runUntil([&] { return finished; });
        for (int i = 0; i < 60; ++i) window.frame();  // drawn and settled
        if (first) {
            f.openGame = ownMb(), f.openAll = withWebKitMb(), f.openAllPss = withWebKitProportionalMb();
            for (const auto& p : testsupport::descendants()) {
                const double mb = static_cast<double>(p.residentKb) / 1024.0;
                if (p.name == "zp_webhost") f.openHost += mb;
                if (p.name == "WebKitWebProces") f.openWeb += mb;
                if (p.name == "WebKitNetworkPr") f.openNetwork += mb;
            }
        }
        view->removeFromParent();
        window.runUntil([] { return !platform::GtkWebViews::running(); });
        window.runUntil([] { return withWebKitMb() == ownMb(); });
        for (int i = 0; i < 60; ++i) window.frame();
    };
    for (auto _ : state) {
        f.menu = ownMb();
        f.menuAnon = ownAnonymousMb();
        f.menuPss = withWebKitProportionalMb();
        cycle(true);
        f.closed = ownMb();
        f.closedAnon = ownAnonymousMb();
        for (int i = 1; i < 20; ++i) cycle(false);
        f.after20All = withWebKitMb();
        f.after20Anon = ownAnonymousMb();
        f.after20AllPss = withWebKitProportionalMb();
    }
    state.counters["menu_MB"] = f.menu;
    state.counters["open_game_MB"] = f.openGame;
    state.counters["open_all_MB"] = f.openAll;
    state.counters["open_host_MB"] = f.openHost;
    state.counters["open_web_MB"] = f.openWeb;
    state.counters["open_network_MB"] = f.openNetwork;
    state.counters["closed_MB"] = f.closed;
    state.counters["after20_all_MB"] = f.after20All;
    // Proportional: shared pages split between the processes mapping them.
    state.counters["menu_pss_MB"] = f.menuPss;
    state.counters["open_all_pss_MB"] = f.openAllPss;
    state.counters["after20_all_pss_MB"] = f.after20AllPss;
    // This process's own pages alone (the libraries' pages count for every process mapping them).
    state.counters["menu_anon_MB"] = f.menuAnon;
    state.counters["closed_anon_MB"] = f.closedAnon;
    state.counters["after20_anon_MB"] = f.after20Anon;
    state.counters["first_open_frame_ms"] = f.firstOpenMs;
    state.counters["first_open_frame_cpu_ms"] = f.firstOpenCpuMs;
    state.counters["later_open_frame_ms"] = f.laterOpenMs;
    state.counters["later_open_frame_cpu_ms"] = f.laterOpenCpuMs;
    Director::destroyInstance();
}

}  // namespace

BENCHMARK(BM_WebPageMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
