#pragma once
// Runs the application on this machine with SDL2: in a window where a display exists,
// or headless on SDL's offscreen video driver with the software renderer and the null
// audio driver, driven by a tour.
//
// The window is 1366 x 768 unless told otherwise; that frame size (or, full screen, the
// screen's) is what the design-resolution policies see at launch. A resized window
// keeps its aspect, and the frame is scaled to fit whatever the window gets. The left
// mouse button is the finger (touch 0: began, moved, ended); Escape and Backspace are
// the back key. Minimising sends the application to the background, restoring brings
// it back.
//
// In a window, SDL's OpenGL renderer draws where OpenGL runs on a GPU; elsewhere (and
// with RendererOption::Software) frames are drawn in software, as headless, and shown
// through the window's own surface (RendererChoice.h says how the choice is made).
// Where no window can be shown at all (no display answers, or SDL has only its
// offscreen or dummy driver) the launch fails with the reason, before any window.
//
// The sound device opens on a thread of its own, so the first frame does not wait for it.

#include <SDL.h>

#include <memory>
#include <string>

#include "app/FrameStats.h"
#include "app/RendererChoice.h"
#include "app/Tour.h"
#include "audio/SdlMixerAudioBackend.h"
#include "base/Types.h"

namespace engine {
class Application;
class RenderPass;
class SdlRenderer;
class SoftwareCanvas;
}  // namespace engine

namespace engine::platform {

struct DesktopOptions {
    std::string title = "engine";
    int width = 1366;
    int height = 768;
    bool fullscreen = false;
    // Silent, and no audio device is opened.
    bool mute = false;
    // Offscreen video, software renderer, null audio driver: nothing shows or sounds.
    bool headless = false;
    // Install the SDL2_mixer audio backend for the run; off keeps the one already set.
    bool useMixer = true;
    // Time every frame (headless: draw every frame too) and print the figures at the end.
    bool stats = false;
    // The window's renderer (headless always draws in software).
    RendererOption renderer = RendererOption::Auto;
};

// DISPLAY or WAYLAND_DISPLAY is set. Whether a window opens there is another matter.
bool displayNamed();

// SDL's video driver of that name shows windows to someone: not its offscreen or dummy
// ones, which SDL falls back to where no display answers.
bool videoDriverShowsWindows(const std::string& driver);

// The mixer a run uses: muted or headless, on SDL's dummy driver (no device opened).
MixerOptions mixerOptionsFor(const DesktopOptions& options);

class DesktopRunner : public TourDriver {
public:
    explicit DesktopRunner(DesktopOptions options);
    ~DesktopRunner() override;
    DesktopRunner(const DesktopRunner&) = delete;
    DesktopRunner& operator=(const DesktopRunner&) = delete;

    // Starts SDL, opens the window (or the offscreen one), makes the view and launches
    // the application (loading it first if none exists). False with the reason.
    bool launch(std::string& error);
    // A window (or headless surface) was made: a later launch failure is the game's.
    bool hasWindow() const { return _sdlRenderer != nullptr; }

    // Runs frames in real time until the window closes or the game ends; the exit code.
    int runLoop();

    // Input, window and life-cycle events.
    void handleEvent(const SDL_Event& event);
    // One frame of game time (nothing while in the background).
    void step(float seconds);
    // Draws the running scene as it is now; present() shows it in the window.
    void render();
    void present();
    bool saveScreenshot(const std::string& path);

    bool quitRequested() const { return _quit; }
    bool inBackground() const { return _background; }
    // Window coordinates (SDL's, before any pixel density) to a design point; false
    // outside the design area.
    bool windowToDesign(int x, int y, Vec2& designPoint) const;
    SdlRenderer* sdlRenderer() const { return _sdlRenderer.get(); }
    SDL_Window* window() const { return _window; }
    // The window shows frames drawn in software; why, in a few words.
    bool drawsInSoftware() const { return _showsCanvas; }
    const std::string& softwareReason() const { return _softwareReason; }

    // The frame statistics so far, and what they and the memory come to, for a person.
    const FrameStats& frameStats() const { return _stats; }
    std::string statsReport() const;

    // TourDriver: input goes straight to the dispatcher in design points. With stats on,
    // each frame is drawn as well.
    void advance(float seconds) override;
    void touchDown(const Vec2& designPoint) override;
    void touchMove(const Vec2& designPoint) override;
    void touchUp(const Vec2& designPoint) override;
    void backDown() override;
    void backUp() override;
    bool screenshot(const std::string& path) override;
    bool ended() const override;

    // A rectangle in design points to the window's pixels (y down), as it lies now.
    bool designToWindow(const Rect& design, Rect& window) const;

private:
    bool openVideo(std::string& error);
    // The window's renderer, as the options and the machine have it; false with the reason.
    bool openWindowRenderer(std::string& error);
    // Frames drawn into a canvas of the frame's size and shown through the window's surface.
    bool drawIntoWindowSurface(const std::string& why);
    void enterBackground();
    void enterForeground();
    void keepAspect(int width, int height);
    // The pixels shown (the window's), and those drawn (the renderer's): the same unless
    // a canvas is shown in the window, which fits it to its own size.
    void outputSize(int& width, int& height) const;
    void drawSize(int& width, int& height) const;
    // One frame of the loop: update, draw, present, timed when stats are on.
    void frame(float seconds);
    // In a window: web pages show inside it.
    void embedPages();
    // The renderer for `_renderer` (or the canvas) and the pass drawing with it.
    void makeRenderers(int width, int height);
    // After each present: the sound device opened ahead.
    void afterPresent();

    DesktopOptions _options;
    Application* _app = nullptr;
    bool _videoStarted = false;
    bool _mixerInstalled = false;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SoftwareCanvas> _canvas;
    bool _showsCanvas = false;  // _canvas is shown in _window
    bool _showFailed = false;
    std::string _softwareReason;
    std::unique_ptr<SdlRenderer> _sdlRenderer;
    std::unique_ptr<RenderPass> _pass;
    bool _vsync = false;
    SdlMixerAudioBackend* _mixer = nullptr;  // installed in the audio engine by this run

    float _aspect = 1366.f / 768.f;
    int _lastWidth = 0;
    int _lastHeight = 0;
    bool _quit = false;
    bool _background = false;
    bool _touching = false;
    bool _clockReset = true;
    FrameStats _stats;
    Uint64 _firstShown = 0;  // performance counter at the first present
    bool _embedsPages = false;
};

// The window until it closes. `windowOpened` false: no window could be had at all (the
// caller may go headless instead; `whyNot`, when given, says why); the code returned
// then means nothing.
int runDesktop(const DesktopOptions& options, bool& windowOpened, std::string* whyNot = nullptr);

// The tour headless; screenshots into `shotsDir`. The exit code; `result` says more.
int runTour(const DesktopOptions& options, const Tour& tour, const std::string& shotsDir, TourResult& result);

}  // namespace engine::platform
