// The desktop runner headless (offscreen video, software renderer): launching an
// application, its first frame's pixels, the mouse as the finger, Escape and Backspace
// as the back key, minimising as the background, and a whole tour with screenshots. In
// a window (an X server of the test's own): the renderer chosen, frames drawn in
// software shown through the window's surface, and no window where no display answers.

#include <gtest/gtest.h>

#include <SDL_image.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "RenderTestPictures.h"
#include "app/Application.h"
#include "app/DesktopRunner.h"
#include "app/MessageBox.h"
#include "ui/MessageBoxOverlay.h"
#include "app/Director.h"
#include "app/GLView.h"
#include "app/WindowFrame.h"
#include "audio/AudioEngine.h"
#include "audio/SdlMixerAudioBackend.h"
#include "base/StartupMarks.h"
#include "render/SdlRenderer.h"
#include "scene/EventDispatcher.h"
#include "scene/EventListener.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Touch.h"
#include "sprites/Sprite.h"
#include "support/Harness.h"
#include "support/WaitFor.h"
#include "support/XServer.h"

using namespace engine;
using namespace engine::platform;

// SDL's video drivers for displays start D-Bus, whose library keeps its connection's
// allocations for the life of the process: not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Mesa's OpenGL driver keeps allocations for the life of the process, and SDL unloads it
// when video ends, after which the leak checker cannot name it to pass over: what is
// allocated while OpenGL runs is left out of the check.
struct OpenGLUnchecked {
    OpenGLUnchecked() { __lsan_disable(); }
    ~OpenGLUnchecked() { __lsan_enable(); }
};
#else
struct OpenGLUnchecked {
    OpenGLUnchecked() {}  // user-provided: a scope guard, not an unused variable
};
#endif

// A blue screen with a 200 x 200 red square in the middle, listening to touches and keys.
class TestApp : public Application {
public:
    // Only the picture's name is kept here. The file is loaded at launch, by which time the
    // fixture's SetUp has written it.
    explicit TestApp(std::string redPicture) : _picture(std::move(redPicture)) {}

    bool applicationDidFinishLaunching() override {
        ++launches;
        Director* director = Director::getInstance();
        // The policy is read here, during launch, so a test that wants another one has to set it
        // before calling launch.
        director->getOpenGLView()->setDesignResolutionSize(1366, 768, policy);
        // Recorded inside the callback to show that the view already has the window's size when
        // the application starts, not only once launch has returned.
        frameAtLaunch = director->getOpenGLView()->getFrameSize();
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        Sprite* square = Sprite::create(_picture);
        square->setPosition(683, 384);
        scene->addChild(square);

        auto* touches = EventListenerTouchOneByOne::create();
        // This and the other callbacks capture the application object and write to its log, so the
        // object has to stay alive for as long as events can reach the scene.
        touches->onTouchBegan = [this](Touch* t, Event*) {
            log.push_back("began " + where(t->getLocation()));
            return true;
        };
        touches->onTouchMoved = [this](Touch* t, Event*) { log.push_back("moved " + where(t->getLocation())); };
        touches->onTouchEnded = [this](Touch* t, Event*) { log.push_back("ended " + where(t->getLocation())); };
        touches->onTouchCancelled = [this](Touch*, Event*) { log.push_back("cancelled"); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](EventKeyboard::KeyCode k, Event*) {
            // Keys are logged by their numeric code; the tests below expect 6 for the back key.
            log.push_back("pressed " + std::to_string(static_cast<int>(k)));
        };
        keys->onKeyReleased = [this](EventKeyboard::KeyCode k, Event*) {
            log.push_back("released " + std::to_string(static_cast<int>(k)));
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        // Counting the calls, rather than setting a flag, lets a test tell one notification from
        // two when the same window event arrives twice.
        ++backgrounds;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        Director::getInstance()->startAnimation();
    }

    // Rounds to the nearest whole design unit, so that small float errors from the scaling do not
    // upset the exact string comparisons of the log.
    static std::string where(const Vec2& p) {
        return std::to_string(static_cast<int>(std::lround(p.x))) + "," +
               std::to_string(static_cast<int>(std::lround(p.y)));
    }

    ResolutionPolicy policy = ResolutionPolicy::FIXED_HEIGHT;
    int launches = 0, backgrounds = 0, foregrounds = 0;
    Size frameAtLaunch;
    std::vector<std::string> log;

private:
    std::string _picture;
};

// SDL_Event is a union, so the position has to go into the member that matches the type: motion
// for moves, button for presses and releases. Coordinates are window pixels with y growing
// downwards. Presses and releases are the left button's unless the caller changes the field
// afterwards.
SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// A nonzero repeat marks the key-down events SDL sends while a key is held, as opposed to the
// first press.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// SDL reports all window changes under one event type; which change it was stands in the window
// member's own event field.
SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class DesktopRunnerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the test body be skipped, so no test launches the application
    // without its picture.
    void SetUp() override {
        ASSERT_TRUE(rendertest::writeSolid(harness.assetRoot() + "red.png", 200, 200, Color4B(255, 0, 0, 255)));
    }
    // A headless runner at half the design size: one frame pixel is two design units.
    DesktopOptions headless(int w = 683, int h = 384) {
        DesktopOptions o;
        o.title = "test";
        o.width = w;
        o.height = h;
        o.headless = true;
        o.useMixer = false;
        return o;
    }
    static Color4B pixelOf(const RgbaImage& image, int x, int y) { return image.at(x, y); }

    testsupport::Harness harness;
    // No test hands this object to the runner: its existence is enough for launch to find an
    // application. Being declared after the harness, it is destroyed before it.
    TestApp app{"red.png"};
};

TEST_F(DesktopRunnerTest, LaunchesTheApplicationOnAViewOfTheFrameSize) {
    DesktopRunner runner(headless());
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    EXPECT_TRUE(runner.hasWindow());
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(app.frameAtLaunch, Size(683, 384));
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(1366, 768));

    runner.step(1.f / 60.f);
    runner.render();
    RgbaImage image = runner.sdlRenderer()->capture();
    // The size is asserted first because the pixel positions below only mean something, and only
    // lie inside the image, at 683 x 384.
    ASSERT_EQ(image.width, 683);
    ASSERT_EQ(image.height, 384);
    EXPECT_EQ(pixelOf(image, 341, 192), Color4B(255, 0, 0, 255));
    // The square's 200 design units cover 100 frame pixels, 50 to each side of the centre. A point
    // 45 pixels off is therefore still red and one 55 pixels off is already blue, which pins both
    // the scale and the position.
    EXPECT_EQ(pixelOf(image, 341 - 45, 192 + 45), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixelOf(image, 341 - 55, 192), Color4B(0, 0, 255, 255));
    EXPECT_EQ(pixelOf(image, 5, 5), Color4B(0, 0, 255, 255));
}

TEST_F(DesktopRunnerTest, TheLeftButtonIsTheFingerInDesignPoints) {
    DesktopRunner runner(headless());
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    runner.step(1.f / 60.f);
    runner.handleEvent(mouse(SDL_MOUSEMOTION, 10, 10));  // no finger down: nothing
    runner.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 341, 192));
    runner.handleEvent(mouse(SDL_MOUSEMOTION, 100, 300));
    runner.handleEvent(mouse(SDL_MOUSEBUTTONUP, 0, 384));
    runner.handleEvent(mouse(SDL_MOUSEMOTION, 50, 50));
    SDL_Event right = mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    right.button.button = SDL_BUTTON_RIGHT;
    runner.handleEvent(right);
    // Window y runs down and design y runs up, at two design units a pixel: (100, 300) becomes 100
    // * 2 = 200 and (384 - 300) * 2 = 168. The moves before the press and after the release leave
    // no entry, nor does the right button.
    EXPECT_EQ(app.log, (std::vector<std::string>{"began 682,384", "moved 200,168", "ended 0,0"}));
}

TEST_F(DesktopRunnerTest, PressesOutsideTheDesignAreaAreNotTouches) {
    app.policy = ResolutionPolicy::SHOW_ALL;
    DesktopRunner runner(headless(1024, 768));  // bars of 96 pixels above and below
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    runner.step(1.f / 60.f);
    Vec2 p;
    // The width decides the scale: 1024 / 1366 is about 0.75, which makes the 768 design units
    // about 576 pixels high. The remaining 192 are split into two bars, and y = 50 falls in the
    // upper one.
    EXPECT_FALSE(runner.windowToDesign(512, 50, p));
    EXPECT_TRUE(runner.windowToDesign(512, 384, p));
    EXPECT_NEAR(p.x, 683.f, 0.5f);
    EXPECT_NEAR(p.y, 384.f, 0.5f);
    runner.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 512, 50));
    // The release has to stay silent as well: since no touch began, there is none to end.
    runner.handleEvent(mouse(SDL_MOUSEBUTTONUP, 512, 50));
    EXPECT_TRUE(app.log.empty());

    runner.render();
    RgbaImage image = runner.sdlRenderer()->capture();
    EXPECT_EQ(pixelOf(image, 512, 50), Color4B(0, 0, 0, 255));
    // Close to the left edge but at mid-height, this pixel shows that the bars lie only above and
    // below and that the backdrop spans the full width.
    EXPECT_EQ(pixelOf(image, 20, 384), Color4B(0, 0, 255, 255));
}

TEST_F(DesktopRunnerTest, EscapeAndBackspaceAreTheBackKey) {
    DesktopRunner runner(headless());
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    runner.step(1.f / 60.f);
    runner.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE));
    runner.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));  // held: the key repeats
    runner.handleEvent(key(SDL_KEYUP, SDLK_ESCAPE));
    runner.handleEvent(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    runner.handleEvent(key(SDL_KEYUP, SDLK_BACKSPACE));
    runner.handleEvent(key(SDL_KEYDOWN, SDLK_a));
    runner.handleEvent(key(SDL_KEYUP, SDLK_RETURN));
    // Both keys arrive as the same code, the repeated key-down adds no second press, and other
    // keys are dropped whether they go down or up.
    EXPECT_EQ(app.log, (std::vector<std::string>{"pressed 6", "released 6", "pressed 6", "released 6"}));
}

TEST_F(DesktopRunnerTest, AMessageBoxIsDrawnOverTheSceneAndItsOkIsClickable) {
    DesktopRunner runner(headless());
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    messageBox("Connection Failed", "Could not connect");
    runner.step(1.f / 60.f);
    runner.step(1.f / 60.f);
    ASSERT_TRUE(MessageBoxOverlay::showing());
    // In the frame (and so in a tour's screenshots): the OK button (beside its word), over the scene.
    const Rect ok = MessageBoxOverlay::okArea();
    const int x = static_cast<int>((ok.getMinX() + 12.f) / 2.f), y = static_cast<int>((768.f - ok.getMidY()) / 2.f);
    runner.render();
    EXPECT_EQ(pixelOf(runner.sdlRenderer()->capture(), x, y), Color4B(40, 110, 200, 255));
    runner.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, x, y));
    runner.handleEvent(mouse(SDL_MOUSEBUTTONUP, x, y));
    EXPECT_FALSE(MessageBoxOverlay::showing());
    EXPECT_TRUE(app.log.empty());  // the scene heard nothing of it
}

TEST_F(DesktopRunnerTest, MinimisingIsTheBackgroundAndRestoringTheForeground) {
    DesktopRunner runner(headless());
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    runner.step(1.f / 60.f);
    // Put down before minimising so that there is a touch in progress to cancel.
    runner.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 341, 192));
    runner.handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    runner.handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(runner.inBackground());
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 0);
    // The finger held when the window went away is cancelled; nothing else gets through.
    runner.handleEvent(mouse(SDL_MOUSEBUTTONUP, 341, 192));
    runner.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE));
    const double before = Director::getInstance()->getTotalTime();
    runner.step(1.f / 60.f);
    // Exact equality is meant here: a step in the background must add nothing at all to the
    // director's time.
    EXPECT_EQ(Director::getInstance()->getTotalTime(), before);

    runner.handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    runner.handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(runner.inBackground());
    EXPECT_EQ(app.foregrounds, 1);
    runner.step(1.f / 60.f);
    EXPECT_GT(Director::getInstance()->getTotalTime(), before);
    // The release and the Escape sent while minimised are missing, and restoring does not deliver
    // them late.
    EXPECT_EQ(app.log, (std::vector<std::string>{"began 682,384", "cancelled"}));
}

TEST_F(DesktopRunnerTest, ClosingTheWindowEndsTheRun) {
    DesktopRunner runner(headless());
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    EXPECT_FALSE(runner.ended());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    runner.handleEvent(quit);
    EXPECT_TRUE(runner.quitRequested());
    EXPECT_TRUE(runner.ended());
    // The quit is already pending, so the loop returns at once with exit code 0 instead of
    // blocking the test.
    EXPECT_EQ(runner.runLoop(), 0);
}

TEST_F(DesktopRunnerTest, TheMixerPlaysDuringTheRunAndRecordingComesBackAfter) {
    DesktopOptions options = headless();
    options.useMixer = true;
    options.mute = true;
    {
        // The inner block ends the runner's life before the last check, because it is the runner's
        // destruction that puts the recording backend back.
        DesktopRunner runner(options);
        std::string error;
        ASSERT_TRUE(runner.launch(error)) << error;
        // The cast gives null when some other backend is installed, and the assertion after it
        // stops the test before the pointer is used.
        auto* mixer = dynamic_cast<SdlMixerAudioBackend*>(&AudioEngine::getInstance()->backend());
        ASSERT_NE(mixer, nullptr);
        EXPECT_TRUE(mixer->isMuted());
        EXPECT_EQ(mixer->options().driver, "dummy");
    }
    EXPECT_NE(AudioEngine::getInstance()->recordingBackend(), nullptr);
}

// With the statistics on, the way to the first frame is marked in order and reported,
// and the sound device opened ahead is taken over by the frames that follow.
TEST_F(DesktopRunnerTest, TheStatisticsMarkTheWayToTheFirstFrameAndTheDeviceOpensAhead) {
    startup::clear();
    startup::enable(true);
    DesktopOptions options = headless();
    options.stats = true;
    options.useMixer = true;
    options.mute = true;
    std::string report;
    bool deviceOpen = false;
    {
        DesktopRunner runner(options);
        std::string error;
        ASSERT_TRUE(runner.launch(error)) << error;
        auto* mixer = dynamic_cast<SdlMixerAudioBackend*>(&AudioEngine::getInstance()->backend());
        ASSERT_NE(mixer, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            runner.advance(1.f / 60.f);
        } while (!mixer->isDeviceOpen() && std::chrono::steady_clock::now() < deadline);
        deviceOpen = mixer->isDeviceOpen();
        EXPECT_FALSE(mixer->isOpeningAhead());
        // Drawing a frame costs the main thread CPU time, and never more than the wall
        // time it took.
        const FrameStats& stats = runner.frameStats();
        EXPECT_GT(stats.quantile(1.0, FrameStats::Part::Draw, FrameStats::Clock::Cpu), 0.0);
        EXPECT_LE(stats.quantile(0.5, FrameStats::Part::Whole, FrameStats::Clock::Cpu),
                  stats.quantile(0.5, FrameStats::Part::Whole) * 1.05 + 1e-4);
        report = runner.statsReport();
    }
    const std::vector<startup::Mark> marks = startup::marks();
    startup::enable(false);
    startup::clear();
    EXPECT_TRUE(deviceOpen);

    std::vector<std::string> names;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        names.push_back(marks[i].name);
        if (i > 0) {
            EXPECT_GE(marks[i].seconds, marks[i - 1].seconds) << marks[i].name;
        }
    }
    const std::vector<std::string> expected = {"video", "window", "renderer", "launched", "first draw", "first present"};
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6), expected);
    EXPECT_NE(std::find(names.begin(), names.end(), "sound device open"), names.end());
    EXPECT_NE(report.find("start-up (ms after the start): video "), std::string::npos) << report;
}

// A muted or headless run opens no audio device (SDL's dummy driver); only a run that
// is to be heard asks SDL for the machine's own.
TEST(DesktopRunnerMixer, OnlyAnAudibleWindowedRunOpensTheSoundDevice) {
    struct Case {
        bool headless, mute;
        const char* driver;
    };
    for (const Case& c : {Case{false, false, ""}, Case{false, true, "dummy"}, Case{true, false, "dummy"},
                          Case{true, true, "dummy"}}) {
        DesktopOptions o;
        o.headless = c.headless;
        o.mute = c.mute;
        const MixerOptions mixer = mixerOptionsFor(o);
        EXPECT_EQ(mixer.driver, c.driver) << c.headless << c.mute;
        // The mute flag is passed on as given: a headless run without mute gets the dummy driver
        // yet is not marked as muted.
        EXPECT_EQ(mixer.mute, c.mute) << c.headless << c.mute;
    }
}

TEST_F(DesktopRunnerTest, ATourRunsHeadlessAndLeavesItsScreenshots) {
    Tour tour;
    std::string error;
    ASSERT_TRUE(parseTour("wait 0.1\nshot first\ntap 683 384\nback\nshot second\n", tour, error)) << error;
    const std::string shots = harness.writablePath() + "shots";
    TourResult result;
    EXPECT_EQ(runTour(headless(), tour, shots, result), 0) << result.error;
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.shots.size(), 2u);
    // The 6 is the wait of 0.1 seconds at 60 frames a second; of the four other lines in the
    // script only two cost a frame.
    EXPECT_EQ(result.frames, 6 + 1 + 1);
    // Taps are written in design points, so 683,384 comes through unchanged, without the halving
    // and doubling that turns a mouse press at pixel 341 into 682. One back line gives both the
    // press and the release.
    EXPECT_EQ(app.log, (std::vector<std::string>{"began 683,384", "ended 683,384", "pressed 6", "released 6"}));

    // The file name is the shot's two-digit position in the tour followed by the name from the
    // script.
    SDL_Surface* loaded = IMG_Load((shots + "/01-first.png").c_str());
    ASSERT_NE(loaded, nullptr);
    // The loaded picture may have any pixel layout. RGBA32 puts the bytes in the order red, green,
    // blue, alpha on every machine, which the indexing below relies on; the conversion makes a new
    // surface, so the loaded one can be freed right away.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 683);
    EXPECT_EQ(rgba->h, 384);
    // Rows are stepped by pitch, the length of a row in bytes, because SDL may pad rows beyond
    // width * 4.
    const auto* centre = static_cast<const unsigned char*>(rgba->pixels) + 192 * rgba->pitch + 341 * 4;
    EXPECT_EQ(Color4B(centre[0], centre[1], centre[2], centre[3]), Color4B(255, 0, 0, 255));
    SDL_FreeSurface(rgba);
    EXPECT_TRUE(std::filesystem::is_regular_file(shots + "/02-second.png"));
}

// An environment variable set for one scope, as it was afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(DesktopRunnerDisplay, OnlyDriversThatShowWindowsCount) {
    for (const char* real : {"x11", "wayland", "KMSDRM"}) EXPECT_TRUE(videoDriverShowsWindows(real)) << real;
    for (const char* none : {"offscreen", "dummy", "evdev", ""}) EXPECT_FALSE(videoDriverShowsWindows(none)) << none;
}

// A stale DISPLAY, or SDL told to use a driver that shows nothing: SDL starts all the
// same (on its offscreen driver), but the launch fails before any window, saying why,
// so that the caller plays the tour headless instead of an invisible window forever.
TEST_F(DesktopRunnerTest, NoWindowIsReportedWhereNoneCanBeShown) {
    const std::string dead = testsupport::unservedDisplay();
    struct Case {
        const char* display;
        const char* driver;  // SDL_VIDEODRIVER
        std::string named;   // what the reason names
    };
    const Case cases[] = {
        {dead.c_str(), nullptr, "no display answers at DISPLAY '" + dead + "'"},
        {dead.c_str(), "offscreen", "SDL_VIDEODRIVER 'offscreen'"},
        {":0", "dummy", "SDL_VIDEODRIVER 'dummy'"},
    };
    for (const Case& c : cases) {
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        DesktopOptions options = headless();
        options.headless = false;
        DesktopRunner runner(options);
        std::string why;
        EXPECT_FALSE(runner.launch(why)) << c.named;
        EXPECT_FALSE(runner.hasWindow()) << c.named;
        EXPECT_NE(why.find(c.named), std::string::npos) << why;
        EXPECT_EQ(app.launches, 0) << c.named;
    }
}

// A real window, in the test's own X server, where OpenGL is Mesa's software rasteriser.
class DesktopWindowTest : public DesktopRunnerTest {
protected:
    void SetUp() override {
        if (!testsupport::XServer::instance().ok())
            GTEST_SKIP() << "no X server can be started: " << testsupport::XServer::instance().why();
        DesktopRunnerTest::SetUp();
    }
    DesktopOptions windowed(RendererOption renderer) {
        DesktopOptions o = headless();
        o.headless = false;
        o.renderer = renderer;
        return o;
    }
    // The window's surface, as the X server is handed it.
    static Color4B shownPixel(SDL_Window* window, int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        if (!s || x >= s->w || y >= s->h) return Color4B(0, 0, 0, 0);
        Uint32 pixel = 0;
        std::memcpy(&pixel, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        Color4B c;
        SDL_GetRGBA(pixel, s->format, &c.r, &c.g, &c.b, &c.a);
        c.a = 255;
        return c;
    }
};

TEST_F(DesktopWindowTest, SoftwareDrawsIntoTheWindowsOwnSurface) {
    DesktopRunner runner(windowed(RendererOption::Software));
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    ASSERT_TRUE(runner.drawsInSoftware());
    EXPECT_NE(runner.softwareReason().find("--renderer"), std::string::npos) << runner.softwareReason();
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(runner.sdlRenderer()->sdlRenderer(), &info), 0);
    EXPECT_STREQ(info.name, "software");
    // Nothing of OpenGL was started for it.
    EXPECT_EQ(SDL_GetWindowFlags(runner.window()) & SDL_WINDOW_OPENGL, 0u);

    runner.step(1.f / 60.f);
    runner.render();
    runner.present();
    EXPECT_EQ(shownPixel(runner.window(), 341, 192), Color4B(255, 0, 0, 255));
    EXPECT_EQ(shownPixel(runner.window(), 5, 5), Color4B(0, 0, 255, 255));
    // The mouse maps through the window as before.
    runner.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 341, 192));
    runner.handleEvent(mouse(SDL_MOUSEBUTTONUP, 341, 192));
    EXPECT_EQ(app.log, (std::vector<std::string>{"began 682,384", "ended 682,384"}));
}

// Left to the machine, this one (no GPU: EGL lists only Mesa's software device) draws in
// software without starting OpenGL.
TEST_F(DesktopWindowTest, WithoutAGpuTheWindowDrawsInSoftwareUnasked) {
    const GpuCensus census = countGlDevices();
    if (!census.listed || census.hardware > 0) GTEST_SKIP() << "this machine has a GPU, or EGL lists no devices";
    DesktopRunner runner(windowed(RendererOption::Auto));
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    EXPECT_TRUE(runner.drawsInSoftware());
    EXPECT_NE(runner.softwareReason().find("no GPU"), std::string::npos) << runner.softwareReason();
    EXPECT_EQ(SDL_GetWindowFlags(runner.window()) & SDL_WINDOW_OPENGL, 0u);
    runner.step(1.f / 60.f);
    runner.render();
    runner.present();
    EXPECT_EQ(shownPixel(runner.window(), 341, 192), Color4B(255, 0, 0, 255));
}

// Where EGL gives no word (here: it finds no vendor library), OpenGL is started and its
// own name for the rasteriser decides: the software path, in the same window.
TEST_F(DesktopWindowTest, OpenGLOnASoftwareRasteriserIsGivenUpForTheSoftwarePath) {
    ScopedEnv noVendors("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent.json");
    if (countGlDevices().listed) GTEST_SKIP() << "EGL was loaded with its vendors before this test";
    DesktopRunner runner(windowed(RendererOption::Auto));
    std::string error;
    {
        const OpenGLUnchecked unchecked;
        ASSERT_TRUE(runner.launch(error)) << error;
    }
    ASSERT_TRUE(runner.drawsInSoftware());
    EXPECT_NE(runner.softwareReason().find("OpenGL here runs on a software rasteriser (llvmpipe"), std::string::npos)
        << runner.softwareReason();
    runner.step(1.f / 60.f);
    runner.render();
    runner.present();
    EXPECT_EQ(shownPixel(runner.window(), 341, 192), Color4B(255, 0, 0, 255));
    EXPECT_EQ(shownPixel(runner.window(), 5, 5), Color4B(0, 0, 255, 255));
}

// A window of another shape than the frame shows it fitted between black bars, and the
// mouse maps through the same fit.
TEST_F(DesktopWindowTest, ASoftwareFrameIsFittedToTheWindowAndTheMouseFollows) {
    app.policy = ResolutionPolicy::SHOW_ALL;
    DesktopRunner runner(windowed(RendererOption::Software));
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    // As a window manager might leave it, without the runner keeping its aspect.
    SDL_SetWindowSize(runner.window(), 683, 500);
    ASSERT_TRUE(testsupport::waitFor([&] {
        SDL_PumpEvents();
        int w = 0, h = 0;
        SDL_GetWindowSize(runner.window(), &w, &h);
        return h == 500;
    }));
    runner.step(1.f / 60.f);
    runner.render();
    runner.present();
    // The 683 x 384 frame, unscaled, with bars of 58 pixels above and below.
    EXPECT_EQ(shownPixel(runner.window(), 341, 250), Color4B(255, 0, 0, 255));
    EXPECT_EQ(shownPixel(runner.window(), 5, 62), Color4B(0, 0, 255, 255));
    EXPECT_EQ(shownPixel(runner.window(), 5, 40), Color4B(0, 0, 0, 255));
    EXPECT_EQ(shownPixel(runner.window(), 5, 460), Color4B(0, 0, 0, 255));
    Vec2 p;
    EXPECT_FALSE(runner.windowToDesign(341, 40, p));
    ASSERT_TRUE(runner.windowToDesign(341, 250, p));
    EXPECT_NEAR(p.x, 683.f, 1.5f);
    EXPECT_NEAR(p.y, 384.f, 1.5f);
}

// Asked for, OpenGL it is, whatever it runs on (here Mesa's software rasteriser).
TEST_F(DesktopWindowTest, OpenGLWhenAskedForEvenOnASoftwareRasteriser) {
    // Drawing compiles Mesa's shaders, which it keeps as well.
    const OpenGLUnchecked unchecked;
    DesktopRunner runner(windowed(RendererOption::OpenGL));
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    EXPECT_FALSE(runner.drawsInSoftware());
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(runner.sdlRenderer()->sdlRenderer(), &info), 0);
    EXPECT_EQ(std::string(info.name).rfind("opengl", 0), 0u) << info.name;
    runner.step(1.f / 60.f);
    runner.render();
    runner.present();
    EXPECT_EQ(runner.sdlRenderer()->capture().at(341, 192), Color4B(255, 0, 0, 255));
}

// A frame shown in a window of twice its width and four times its height: scaled by two,
// centred between black bars, from a frame in the window's own format (stretched
// smoothly) or in another (converted on the way).
TEST(WindowFrame, AFrameIsScaledToFitBetweenBars) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("frame", 0, 0, 400, 400, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(useWindowSurface(window)) << SDL_GetError();
    const Uint32 windowFormat = SDL_GetWindowSurface(window)->format->format;
    for (Uint32 format : {windowFormat, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32)}) {
        // Red on the left half, green on the right.
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, format);
        ASSERT_NE(frame, nullptr);
        SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        const SDL_Rect left{0, 0, 100, 100}, right{100, 0, 100, 100};
        SDL_FillRect(frame, &left, SDL_MapRGBA(frame->format, 255, 0, 0, 255));
        SDL_FillRect(frame, &right, SDL_MapRGBA(frame->format, 0, 255, 0, 255));
        SDL_Surface* out = SDL_GetWindowSurface(window);
        SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 255, 255, 255));  // what a new surface may hold
        EXPECT_TRUE(showWindowFrame(window, frame)) << SDL_GetError();
        auto at = [out](int x, int y) {
            Uint32 pixel = 0;
            std::memcpy(&pixel, static_cast<const Uint8*>(out->pixels) + y * out->pitch + x * 4, 4);
            Color4B c;
            SDL_GetRGBA(pixel, out->format, &c.r, &c.g, &c.b, &c.a);
            c.a = 255;
            return c;
        };
        EXPECT_EQ(at(100, 200), Color4B(255, 0, 0, 255)) << SDL_GetPixelFormatName(format);
        EXPECT_EQ(at(300, 200), Color4B(0, 255, 0, 255)) << SDL_GetPixelFormatName(format);
        EXPECT_EQ(at(5, 101), Color4B(255, 0, 0, 255)) << SDL_GetPixelFormatName(format);
        EXPECT_EQ(at(395, 298), Color4B(0, 255, 0, 255)) << SDL_GetPixelFormatName(format);
        for (int y : {0, 99, 300, 399}) EXPECT_EQ(at(200, y), Color4B(0, 0, 0, 255)) << y;
        SDL_FreeSurface(frame);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(DesktopRunner, WithoutAnApplicationThereIsNothingToLaunch) {
    // Uses a bare harness instead of the fixture, whose member would be an application. The
    // assertion that follows also shows that those of earlier tests are no longer registered.
    testsupport::Harness harness;
    ASSERT_EQ(Application::getInstance(), nullptr);
    DesktopOptions o;
    o.headless = true;
    o.useMixer = false;
    DesktopRunner runner(o);
    std::string error;
    EXPECT_FALSE(runner.launch(error));
    EXPECT_EQ(error, "no application to run");
    // A failed launch must not leave a window behind.
    EXPECT_FALSE(runner.hasWindow());
}

}  // namespace
