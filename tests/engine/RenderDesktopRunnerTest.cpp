// The desktop runner headless (offscreen video, software renderer): launching an
// application, its first frame's pixels, the mouse as the finger, Escape and Backspace
// as the back key, minimising as the background, and a whole tour with screenshots.

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "RenderTestPictures.h"
#include "app/Application.h"
#include "app/DesktopRunner.h"
#include "app/MessageBox.h"
#include "ui/MessageBoxOverlay.h"
#include "app/Director.h"
#include "app/GLView.h"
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

using namespace engine;
using namespace engine::platform;

namespace {

// A blue screen with a 200 x 200 red square in the middle, listening to touches and keys.
class TestApp : public Application {
public:
    explicit TestApp(std::string redPicture) : _picture(std::move(redPicture)) {}

    bool applicationDidFinishLaunching() override {
        ++launches;
        Director* director = Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(1366, 768, policy);
        frameAtLaunch = director->getOpenGLView()->getFrameSize();
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        Sprite* square = Sprite::create(_picture);
        square->setPosition(683, 384);
        scene->addChild(square);

        auto* touches = EventListenerTouchOneByOne::create();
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
        ++backgrounds;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        Director::getInstance()->startAnimation();
    }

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

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class DesktopRunnerTest : public ::testing::Test {
protected:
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
    ASSERT_EQ(image.width, 683);
    ASSERT_EQ(image.height, 384);
    EXPECT_EQ(pixelOf(image, 341, 192), Color4B(255, 0, 0, 255));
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
    EXPECT_EQ(app.log, (std::vector<std::string>{"began 682,384", "moved 200,168", "ended 0,0"}));
}

TEST_F(DesktopRunnerTest, PressesOutsideTheDesignAreaAreNotTouches) {
    app.policy = ResolutionPolicy::SHOW_ALL;
    DesktopRunner runner(headless(1024, 768));  // bars of 96 pixels above and below
    std::string error;
    ASSERT_TRUE(runner.launch(error)) << error;
    runner.step(1.f / 60.f);
    Vec2 p;
    EXPECT_FALSE(runner.windowToDesign(512, 50, p));
    EXPECT_TRUE(runner.windowToDesign(512, 384, p));
    EXPECT_NEAR(p.x, 683.f, 0.5f);
    EXPECT_NEAR(p.y, 384.f, 0.5f);
    runner.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 512, 50));
    runner.handleEvent(mouse(SDL_MOUSEBUTTONUP, 512, 50));
    EXPECT_TRUE(app.log.empty());

    runner.render();
    RgbaImage image = runner.sdlRenderer()->capture();
    EXPECT_EQ(pixelOf(image, 512, 50), Color4B(0, 0, 0, 255));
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
    EXPECT_EQ(Director::getInstance()->getTotalTime(), before);

    runner.handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    runner.handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(runner.inBackground());
    EXPECT_EQ(app.foregrounds, 1);
    runner.step(1.f / 60.f);
    EXPECT_GT(Director::getInstance()->getTotalTime(), before);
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
    EXPECT_EQ(runner.runLoop(), 0);
}

TEST_F(DesktopRunnerTest, TheMixerPlaysDuringTheRunAndRecordingComesBackAfter) {
    DesktopOptions options = headless();
    options.useMixer = true;
    options.mute = true;
    {
        DesktopRunner runner(options);
        std::string error;
        ASSERT_TRUE(runner.launch(error)) << error;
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
    EXPECT_EQ(result.frames, 6 + 1 + 1);
    EXPECT_EQ(app.log, (std::vector<std::string>{"began 683,384", "ended 683,384", "pressed 6", "released 6"}));

    SDL_Surface* loaded = IMG_Load((shots + "/01-first.png").c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 683);
    EXPECT_EQ(rgba->h, 384);
    const auto* centre = static_cast<const unsigned char*>(rgba->pixels) + 192 * rgba->pitch + 341 * 4;
    EXPECT_EQ(Color4B(centre[0], centre[1], centre[2], centre[3]), Color4B(255, 0, 0, 255));
    SDL_FreeSurface(rgba);
    EXPECT_TRUE(std::filesystem::is_regular_file(shots + "/02-second.png"));
}

TEST(DesktopRunner, WithoutAnApplicationThereIsNothingToLaunch) {
    testsupport::Harness harness;
    ASSERT_EQ(Application::getInstance(), nullptr);
    DesktopOptions o;
    o.headless = true;
    o.useMixer = false;
    DesktopRunner runner(o);
    std::string error;
    EXPECT_FALSE(runner.launch(error));
    EXPECT_EQ(error, "no application to run");
    EXPECT_FALSE(runner.hasWindow());
}

}  // namespace
