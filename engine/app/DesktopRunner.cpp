#include "app/DesktopRunner.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <malloc.h>

#include "app/Application.h"
#include "app/Director.h"
#include "app/GLView.h"
#include "app/GtkWebView.h"
#include "app/StopSignal.h"
#include "app/Tour.h"
#include "app/ViewFrame.h"
#include "app/WindowFrame.h"
#include "audio/AudioEngine.h"
#include "audio/SdlMixerAudioBackend.h"
#include "base/Log.h"
#include "base/StartupMarks.h"
#include "render/RenderPass.h"
#include "render/SdlRenderer.h"
#include "render/TextureMemory.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "sprites/Texture2D.h"
#include "ui/MessageBoxOverlay.h"

namespace engine::platform {

namespace {

// A frame longer than this was a stall (a dragged window, a debugger): not game time.
constexpr float kLongestFrame = 0.1f;
// How long the end of a run waits for the pages still open to leave the window.
constexpr std::chrono::milliseconds kPagesEndPatience{1000};

bool isBackKey(SDL_Keycode key) { return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK; }

EventDispatcher& dispatcher() { return *Director::getInstance()->getEventDispatcher(); }

// A variable that is set but empty counts as not set.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

std::string envShown(const char* name) { return std::string(name) + " '" + printableText(std::getenv(name)) + "'"; }

// Why SDL, started on `driver`, can show no window: what was asked of it, or which
// display did not answer.
std::string noWindowReason(const std::string& driver) {
    if (envSet("SDL_VIDEODRIVER"))
        return "SDL's " + driver + " video driver shows nothing (" + envShown("SDL_VIDEODRIVER") + ")";
    std::string where;
    if (envSet("DISPLAY")) where = envShown("DISPLAY");
    if (envSet("WAYLAND_DISPLAY")) where += (where.empty() ? "" : " nor ") + envShown("WAYLAND_DISPLAY");
    if (where.empty()) return "no display is named; SDL has only its " + driver + " video driver";
    return "no display answers at " + where + "; SDL fell back to its " + driver + " video driver";
}

}  // namespace

bool displayNamed() { return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY"); }

bool videoDriverShowsWindows(const std::string& driver) {
    return !driver.empty() && driver != "offscreen" && driver != "dummy" && driver != "evdev";
}

MixerOptions mixerOptionsFor(const DesktopOptions& options) {
    MixerOptions mixer;
    mixer.mute = options.mute;
    // SDL's dummy driver keeps time like a device but opens none: a silent run must not
    // take the sound card from others, nor fail where there is none.
    if (options.headless || options.mute) mixer.driver = "dummy";
    return mixer;
}

DesktopRunner::DesktopRunner(DesktopOptions options) : _options(std::move(options)) {
    // Before SDL starts: software textures then get memory faulted in off the main thread.
    texture_memory::install();
    _options.width = std::max(1, _options.width);
    _options.height = std::max(1, _options.height);
}

DesktopRunner::~DesktopRunner() {
    if (_embedsPages) {
        GtkWebViews::uninstall();
        // A page still open leaves the window before it goes (the host takes some tens of
        // milliseconds); one that takes longer goes with the window.
        GtkWebViews::endPages(kPagesEndPatience);
    }
    if (_mixerInstalled) {
        _mixer = nullptr;
        AudioEngine::end();
        // The mixer goes with SDL; later sound is recorded, as before the run.
        AudioEngine::getInstance()->setBackend(nullptr);
    }
    _pass.reset();
    _sdlRenderer.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    _canvas.reset();
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopRunner::openVideo(std::string& error) {
    if (_options.headless) {
        // Overrides the environment: a headless run must never reach a real display.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
        // The software renderer's pixels stay in the window's own surface; otherwise SDL
        // would hand them to an OpenGL renderer to show, which offscreen shows nowhere.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    } else {
        // A headless run earlier in this process leaves the environment's say again.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    _videoStarted = true;
    startup::mark("video");
    if (!_options.headless) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || !videoDriverShowsWindows(driver)) {
            error = noWindowReason(driver ? driver : "");
            return false;
        }
    }

    int width = _options.width, height = _options.height;
    Uint32 flags = 0;
    if (_options.headless) {
        flags = SDL_WINDOW_HIDDEN;
    } else {
        flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        SDL_DisplayMode mode;
        if (_options.fullscreen && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            // Full screen, the screen's own shape is the frame the game lays out for.
            width = mode.w;
            height = mode.h;
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
    }
    _options.width = width;
    _options.height = height;
    _aspect = static_cast<float>(width) / static_cast<float>(height);

    _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               flags);
    startup::mark("window");
    if (!_window && !_options.headless) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    if (_window && !_options.headless && !openWindowRenderer(error)) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
        return false;
    }
    if (_window && _options.headless) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    startup::mark("renderer");
    if (_options.headless && !_renderer) {
        // Headless needs pixels, not a window: a surface of our own will do.
        if (_window) SDL_DestroyWindow(_window);
        _window = nullptr;
        _canvas = std::make_unique<SoftwareCanvas>(width, height);
        if (!_canvas->ok()) {
            error = std::string("no offscreen surface: ") + SDL_GetError();
            return false;
        }
    }
    if (_window && !_options.headless && !_options.fullscreen)
        SDL_SetWindowMinimumSize(_window, std::max(1, width / 4), std::max(1, height / 4));
    _lastWidth = width;
    _lastHeight = height;
    makeRenderers(width, height);
    if (_window && !_options.headless) {
        _embedsPages = true;
        embedPages();
    }
    return true;
}

bool DesktopRunner::openWindowRenderer(std::string& error) {
    GpuCensus census;
    if (_options.renderer == RendererOption::Auto) {
        census = countGlDevices();
        startup::mark("GL devices");
    }
    std::string why;
    const RendererStart plan = planRenderer(_options.renderer, census, why);
    bool gaveUp = false;
    if (plan != RendererStart::Software) {
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!_renderer) {
            why = std::string("no OpenGL renderer (") + SDL_GetError() + ")";
        } else if (givesUpOpenGL(plan, glRendererOf(_renderer), why)) {
            SDL_DestroyRenderer(_renderer);
            _renderer = nullptr;
            gaveUp = true;
        } else {
            return true;
        }
    }
    if (drawIntoWindowSurface(why)) return true;
    const std::string surfaceError = SDL_GetError();
    if (plan == RendererStart::Software || gaveUp) {
        // A window without a surface of its own (SDL's KMS/DRM driver): OpenGL after all.
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (_renderer) {
            log::engine(log::Priority::Info,
                        "desktop: the window has no surface to draw in software into (%s); OpenGL draws",
                        surfaceError.c_str());
            return true;
        }
    }
    error = "no window: " + surfaceError;
    return false;
}

bool DesktopRunner::drawIntoWindowSurface(const std::string& why) {
    if (!useWindowSurface(_window)) return false;
    // The frame's size, whatever the window's becomes: it is fitted to the window when shown.
    _canvas = std::make_unique<SoftwareCanvas>(_options.width, _options.height);
    if (!_canvas->ok()) {
        _canvas.reset();
        return false;
    }
    _showsCanvas = true;
    _softwareReason = why;
    std::printf("%s: drawing in software: %s\n", _options.title.c_str(), why.c_str());
    return true;
}

void DesktopRunner::makeRenderers(int width, int height) {
    SDL_Renderer* renderer = _renderer ? _renderer : _canvas->renderer();
    SDL_RendererInfo info{};
    _vsync = false;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        _vsync = _renderer && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                 (info.flags & SDL_RENDERER_SOFTWARE) == 0;
        log::engine(log::Priority::Info, "desktop: %s renderer, %dx%d%s", info.name, width, height,
                    _options.headless ? ", headless" : _showsCanvas ? ", shown through the window's surface" : "");
    }
    // Headless, the software renderer draws into the hidden window's surface, which never
    // changes size; a visible window's may, so it is not handed over.
    SDL_Surface* output = _canvas ? _canvas->surface() : nullptr;
    if (_options.headless && _window && (info.flags & SDL_RENDERER_SOFTWARE)) output = SDL_GetWindowSurface(_window);
    _sdlRenderer = std::make_unique<SdlRenderer>(renderer, output);
    // In software a frame of any other size is drawn at the design size and scaled once.
    _sdlRenderer->setDrawAtDesignSize(output != nullptr);
    _pass = std::make_unique<RenderPass>(*_sdlRenderer);
}

void DesktopRunner::embedPages() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(_window, &info) || info.subsystem != SDL_SYSWM_X11) {
        log::engine("desktop: not an X11 window; web pages cannot be shown in it");
        GtkWebViews::uninstall();
        return;
    }
    EmbedTarget target;
    target.x11Window = static_cast<unsigned long>(info.info.x11.window);
    target.toWindow = [this](const Rect& design, Rect& out) { return designToWindow(design, out); };
    target.backKey = [this](bool pressed) {
        if (_background) return;
        if (pressed)
            dispatcher().dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK);
        else
            dispatcher().dispatchKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
    };
    GtkWebViews::install(std::move(target));
}

// The way back from windowToDesign(), for a whole rectangle. On false, out is left untouched. The
// size checks also keep the divisions below from dividing by zero.
bool DesktopRunner::designToWindow(const Rect& design, Rect& out) const {
    const GLView* view = Director::getInstance()->getOpenGLView();
    if (!view || !_window || _background) return false;
    int outW = 0, outH = 0, winW = 0, winH = 0;
    outputSize(outW, outH);
    SDL_GetWindowSize(_window, &winW, &winH);
    if (outW <= 0 || outH <= 0 || winW <= 0 || winH <= 0) return false;
    // Design (y up) to frame pixels (y down), then into the letterboxed output, then
    // from output pixels to the window's own coordinates.
    const Rect vp = view->getViewportRect();
    const float designH = view->getVisibleSize().height;
    const float fx = vp.origin.x + design.origin.x * view->getScaleX();
    // Taking off the rectangle's height as well turns its bottom edge, the origin in design units,
    // into the top edge that y-down coordinates need. With the viewport at (0, 0), a scale of 2
    // and a visible height of 320, the rectangle at (10, 20) sized 100x50 gets fx = 20 and fy =
    // (320 - 20 - 50) * 2 = 500.
    const float fy = vp.origin.y + (designH - design.origin.y - design.size.height) * view->getScaleY();
    const FrameFit fit = fitFrame(view->getFrameSize(), outW, outH);
    // An output 2560 pixels wide in a window 1280 coordinates wide gives 0.5.
    const float toWinX = static_cast<float>(winW) / static_cast<float>(outW);
    const float toWinY = static_cast<float>(winH) / static_cast<float>(outH);
    out.origin.x = (fit.offset.x + fx * fit.scale) * toWinX;
    out.origin.y = (fit.offset.y + fy * fit.scale) * toWinY;
    out.size.width = design.size.width * view->getScaleX() * fit.scale * toWinX;
    out.size.height = design.size.height * view->getScaleY() * fit.scale * toWinY;
    return true;
}

bool DesktopRunner::launch(std::string& error) {
    // Large blocks (textures, decoded pictures and sounds) from their own mappings, so
    // that freeing one gives its memory back; left to itself the allocator raises this
    // threshold after each such free and keeps later ones in a heap it cannot shrink.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    _app = Application::getInstance();
    if (!_app) {
        onLibraryLoaded(nullptr);
        _app = Application::getInstance();
    }
    if (!_app) {
        error = "no application to run";
        return false;
    }
    _app->initGLContextAttrs();
    if (!openVideo(error)) return false;

    Director* director = Director::getInstance();
    // As on a device, the surface exists before the launch handler runs.
    director->setOpenGLView(GLView::create(_options.title, static_cast<float>(_options.width),
                                           static_cast<float>(_options.height)));
    if (_options.useMixer) {
        auto mixer = std::make_unique<SdlMixerAudioBackend>(mixerOptionsFor(_options));
        // Opened while the game starts and its first frames show; the game's sounds wait
        // for it where they must.
        mixer->openAhead();
        _mixer = mixer.get();
        AudioEngine::getInstance()->setBackend(std::move(mixer));
        _mixerInstalled = true;
    }
    if (!_app->applicationDidFinishLaunching()) {
        error = "the application did not finish launching";
        return false;
    }
    startup::mark("launched");
    return true;
}

void DesktopRunner::outputSize(int& width, int& height) const {
    if (!_showsCanvas) return drawSize(width, height);
    SDL_GetWindowSizeInPixels(_window, &width, &height);
}

void DesktopRunner::drawSize(int& width, int& height) const {
    width = height = 0;
    if (_sdlRenderer) SDL_GetRendererOutputSize(_sdlRenderer->sdlRenderer(), &width, &height);
}

bool DesktopRunner::windowToDesign(int x, int y, Vec2& designPoint) const {
    const GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return false;
    int outW = 0, outH = 0;
    outputSize(outW, outH);
    // On a dense display the output has more pixels than the window has coordinates.
    float px = static_cast<float>(x), py = static_cast<float>(y);
    if (_window) {
        int winW = 0, winH = 0;
        SDL_GetWindowSize(_window, &winW, &winH);
        if (winW > 0 && winH > 0) {
            // A click at x = 100 in a window 800 wide with an output of 1600 pixels becomes 200.
            // Without a window the point is taken as output pixels.
            px *= static_cast<float>(outW) / static_cast<float>(winW);
            py *= static_cast<float>(outH) / static_cast<float>(winH);
        }
    }
    const FrameFit fit = fitFrame(view->getFrameSize(), outW, outH);
    return view->frameToDesign(fit.toFrame(Vec2(px, py)), designPoint);
}

void DesktopRunner::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            _quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    enterForeground();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    keepAspect(event.window.data1, event.window.data2);
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_DIDENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
            enterForeground();
            break;
        case SDL_MOUSEBUTTONDOWN: {
            Vec2 p;
            // The left button plays a single finger with id 0. _touching is true from an accepted
            // press to its release or cancellation, so a second press can't begin another touch in
            // between.
            if (event.button.button != SDL_BUTTON_LEFT || _background || _touching) break;
            // A press that can't be mapped begins no touch, so its movement and release are
            // ignored too.
            if (!windowToDesign(event.button.x, event.button.y, p)) break;
            _touching = true;
            dispatcher().dispatchTouchBegan(0, p);
            break;
        }
        case SDL_MOUSEMOTION: {
            // Movement without an accepted press is mere hovering and never reaches the game.
            if (!_touching) break;
            Vec2 p;
            // Outside the design area the finger still moves (and may end there).
            windowToDesign(event.motion.x, event.motion.y, p);
            dispatcher().dispatchTouchMoved(0, p);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT || !_touching) break;
            Vec2 p;
            windowToDesign(event.button.x, event.button.y, p);
            _touching = false;
            dispatcher().dispatchTouchEnded(0, p);
            break;
        }
        case SDL_KEYDOWN:
            // SDL repeats the key-down event while a key is held; only the first one counts as a
            // press.
            if (isBackKey(event.key.keysym.sym) && event.key.repeat == 0 && !_background)
                dispatcher().dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK);
            break;
        case SDL_KEYUP:
            if (isBackKey(event.key.keysym.sym) && !_background)
                dispatcher().dispatchKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
            break;
        default:
            break;
    }
}

// SDL may report the same change both as a window and as an application event; the check lets the
// game hear of it once. A touch in progress is cancelled first, while the game is still in the
// foreground, and a later button release is then ignored because _touching is false.
void DesktopRunner::enterBackground() {
    if (_background) return;
    _background = true;
    if (_touching) {
        _touching = false;
        dispatcher().dispatchTouchCancelled(0, Vec2::ZERO);
    }
    if (_app) _app->applicationDidEnterBackground();
}

void DesktopRunner::enterForeground() {
    if (!_background) return;
    _background = false;
    _clockReset = true;
    if (_app) _app->applicationWillEnterForeground();
}

void DesktopRunner::keepAspect(int width, int height) {
    if (!_window || _options.fullscreen || width <= 0 || height <= 0) return;
    // Follow the side the user dragged further; the other one follows the aspect.
    const float dw = std::fabs(static_cast<float>(width - _lastWidth));
    // Multiplied by the aspect to express the change in height as a width, so that the two can be
    // compared.
    const float dh = std::fabs(static_cast<float>(height - _lastHeight)) * _aspect;
    int w = width, h = height;
    if (dw >= dh)
        h = static_cast<int>(std::lround(static_cast<float>(width) / _aspect));
    else
        w = static_cast<int>(std::lround(static_cast<float>(height) * _aspect));
    // Stored before the resize below, because that resize sends another size event. It then finds
    // no change against these values, and the one-pixel tolerance absorbs rounding, so the window
    // does not keep resizing itself.
    _lastWidth = w;
    _lastHeight = h;
    // A window manager may refuse; the frame is letterboxed into whatever we get.
    if (std::abs(w - width) > 1 || std::abs(h - height) > 1) SDL_SetWindowSize(_window, w, h);
}

void DesktopRunner::step(float seconds) {
    if (_background) return;
    Director::getInstance()->mainLoop(seconds);
}

void DesktopRunner::render() {
    if (!_pass) return;
    Director* director = Director::getInstance();
    const GLView* view = director->getOpenGLView();
    int outW = 0, outH = 0;
    drawSize(outW, outH);
    FrameSetup setup;
    if (view) {
        setup = frameSetupFor(*view, outW, outH);
    } else {
        setup.viewport = Rect(0.f, 0.f, static_cast<float>(outW), static_cast<float>(outH));
        setup.designSize = Size(static_cast<float>(outW), static_cast<float>(outH));
    }
    _pass->renderFrame(director->getRunningScene(), setup, MessageBoxOverlay::node());
}

void DesktopRunner::present() {
    if (!_sdlRenderer) return;
    _sdlRenderer->present();
    if (_showsCanvas && !showWindowFrame(_window, _canvas->surface()) && !_showFailed) {
        _showFailed = true;
        log::engine("desktop: cannot show the frame in the window: %s", SDL_GetError());
    }
}

bool DesktopRunner::saveScreenshot(const std::string& path) {
    return _sdlRenderer && _sdlRenderer->saveScreenshot(path);
}

// Draws afresh and reads the pixels before any present(), since SDL does not promise what the back
// buffer holds afterwards.
bool DesktopRunner::screenshot(const std::string& path) {
    render();
    return saveScreenshot(path);
}

// These take design coordinates and go straight to the dispatcher. They skip the window mapping
// and leave _touching alone, so the caller has to keep down, move and up in order.
void DesktopRunner::touchDown(const Vec2& p) { dispatcher().dispatchTouchBegan(0, p); }
void DesktopRunner::touchMove(const Vec2& p) { dispatcher().dispatchTouchMoved(0, p); }
void DesktopRunner::touchUp(const Vec2& p) { dispatcher().dispatchTouchEnded(0, p); }
void DesktopRunner::backDown() { dispatcher().dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK); }
void DesktopRunner::backUp() { dispatcher().dispatchKeyReleased(EventKeyboard::KeyCode::KEY_BACK); }
bool DesktopRunner::ended() const { return _quit || Director::getInstance()->hasEnded(); }

void DesktopRunner::advance(float seconds) {
    if (_options.stats) {
        frame(seconds);
    } else {
        step(seconds);
        if (_mixer) _mixer->settle();
    }
}

void DesktopRunner::frame(float seconds) {
    if (!_options.stats) {
        step(seconds);
        GtkWebViews::pump();
        render();
        present();
        afterPresent();
        return;
    }
    const bool first = _stats.count() == 0;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 t0 = SDL_GetPerformanceCounter();
    const double c0 = threadCpuSeconds();
    step(seconds);
    GtkWebViews::pump();
    const Uint64 t1 = SDL_GetPerformanceCounter();
    const double c1 = threadCpuSeconds();
    render();
    if (first) startup::mark("first draw");
    const Uint64 t2 = SDL_GetPerformanceCounter();
    const double c2 = threadCpuSeconds();
    present();
    if (first) {
        startup::mark("first present");
        _stats.setFirstFrameShown(secondsSinceProcessStart());
        _firstShown = t2;
    }
    afterPresent();
    const Uint64 t3 = SDL_GetPerformanceCounter();
    const double c3 = threadCpuSeconds();
    FrameStats::Frame f;
    f.update = static_cast<double>(t1 - t0) / frequency;
    f.draw = static_cast<double>(t2 - t1) / frequency;
    f.present = static_cast<double>(t3 - t2) / frequency;
    f.updateCpu = c1 - c0;
    f.drawCpu = c2 - c1;
    f.presentCpu = c3 - c2;
    f.screen = describeScreen(Director::getInstance()->getRunningScene());
    _stats.add(std::move(f));
}

void DesktopRunner::afterPresent() {
    if (_mixer) _mixer->settle();
}

std::string DesktopRunner::statsReport() const {
    MemoryFigures memory = processMemory();
    if (_sdlRenderer) memory.textureBytes = _sdlRenderer->uploadedBytes();
    memory.pixelCopyBytes = Texture2D::pixelCopyBytes();
    std::string report = _stats.report(memory);
    if (!_options.headless && _stats.count() > 1) {
        // In a window frames keep to the clock: how many a second it kept up.
        const double shown = static_cast<double>(SDL_GetPerformanceCounter() - _firstShown) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
        char line[96];
        std::snprintf(line, sizeof line, "window: %zu frames in %.1f s, frames a second: %.1f\n", _stats.count(),
                      shown, shown > 0.0 ? static_cast<double>(_stats.count() - 1) / shown : 0.0);
        report += line;
    }
    const std::vector<startup::Mark> marks = startup::marks();
    if (!marks.empty()) {
        report += "start-up (ms after the start):";
        char item[96];
        for (std::size_t i = 0; i < marks.size(); ++i) {
            std::snprintf(item, sizeof item, "%s %s %.1f", i == 0 ? "" : ",", marks[i].name.c_str(),
                          marks[i].seconds * 1000.0);
            report += item;
        }
        report += "\n";
    }
    return report;
}

int DesktopRunner::runLoop() {
    Director* director = Director::getInstance();
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    // A stop signal closes the window as its close button does.
    while (!_quit && !director->hasEnded() && !stopSignal()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleEvent(event);
        if (_quit || stopSignal()) break;
        if (_background) {
            // Nothing runs or draws; wake for the event that brings us back.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(frequency));
        last = now;
        if (_clockReset) {
            dt = director->getAnimationInterval();
            _clockReset = false;
        }
        frame(std::min(dt, kLongestFrame));
        // Vsync (where it works) already holds the frame; without it, wait out the rest
        // of the frame rather than spin. The margin keeps a vsynced loop from ever waiting.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
        const double left = director->getAnimationInterval() - spent - (_vsync ? 0.004 : 0.0);
        if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
    }
    return 0;
}

int runDesktop(const DesktopOptions& options, bool& windowOpened, std::string* whyNot) {
    DesktopOptions windowed = options;
    windowed.headless = false;
    DesktopRunner runner(windowed);
    std::string error;
    const bool launched = runner.launch(error);
    windowOpened = runner.hasWindow();
    if (!launched) {
        // Without a window the caller says why, in its own line.
        if (!windowOpened && whyNot)
            *whyNot = error;
        else
            log::engine("desktop: %s", error.c_str());
        return 1;
    }
    const int rc = runner.runLoop();
    if (options.stats) std::fputs(runner.statsReport().c_str(), stdout);
    return rc;
}

int runTour(const DesktopOptions& options, const Tour& tour, const std::string& shotsDir, TourResult& result) {
    DesktopOptions headless = options;
    headless.headless = true;
    // A headless run keeps the requested size; the shape of a real screen must not affect it.
    headless.fullscreen = false;
    DesktopRunner runner(headless);
    std::string error;
    if (!runner.launch(error)) {
        // Cleared first, so nothing from an earlier tour stays beside the error.
        result = TourResult{};
        result.ok = false;
        result.error = error;
        return 1;
    }
    // The tour gets the Director's fixed interval as its time step, not a measured one.
    result = playTour(tour, runner, shotsDir, Director::getInstance()->getAnimationInterval());
    if (options.stats) std::fputs(runner.statsReport().c_str(), stdout);
    return result.ok ? 0 : 1;
}

}  // namespace engine::platform
