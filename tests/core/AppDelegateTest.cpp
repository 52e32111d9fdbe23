/*
 * Runs the application delegate through launch, background and foreground, then checks what it
 * leaves in the shared Director, GLView, GlobalVar and audio engine. Launch comes first in these
 * tests, except where only the context attributes or the native entry are checked, because it sets
 * up the view, the screen metrics and the first scene. The music tests follow a flag in the
 * delegate that is set when playing music is paused and cleared only by a new launch. Time comes
 * from the harness, so a stopped frame loop shows as a clock that stands still.
 */
#include "core/AppDelegate.h"

#include "app/Director.h"
#include "app/GLView.h"
#include "audio/AudioEngine.h"
#include "core/GameFixture.h"
#include "flow/SceneLoadingNew.h"
#include "flow/SceneMenu.h"
#include "flow/SceneSplash.h"

using namespace engine;

namespace {

// Adds nothing to GameTest; it only gives these tests a suite name of their own.
class AppDelegateTest : public GameTest {};

TEST_F(AppDelegateTest, ContextAttributes) {
    // Starting from all ones makes sure that the values found afterwards were set by the delegate.
    GLView::setGLContextAttrs(GLContextAttrs{1, 1, 1, 1, 1, 1});
    AppDelegate app;
    app.initGLContextAttrs();
    EXPECT_EQ(GLView::getGLContextAttrs(), (GLContextAttrs{8, 8, 8, 8, 24, 8}));
}

TEST_F(AppDelegateTest, LaunchFixesTheScreenMetricsForEachScreenShape) {
    struct Case {
        float frameW, frameH;
        ResolutionPolicy policy;
        Vec2 winSize, offset;
    };
    // The height is always 768 and the width follows the frame, rounded up: 2560 * 768 / 1600 =
    // 1228.8 gives 1229. The offset is half the difference from 1024, so it is 102.5 there and -32
    // for a 960 wide window. The 2160 x 1080 frame would need a width of 1536; it gets SHOW_ALL
    // and stays at 1366.
    const Case cases[] = {
        {1024, 768, ResolutionPolicy::FIXED_HEIGHT, {1024, 768}, {0, 0}},
        {1920, 1080, ResolutionPolicy::FIXED_HEIGHT, {1366, 768}, {171, 0}},
        {2160, 1080, ResolutionPolicy::SHOW_ALL, {1366, 768}, {171, 0}},
        {1280, 1024, ResolutionPolicy::FIXED_HEIGHT, {960, 768}, {-32, 0}},
        {2560, 1600, ResolutionPolicy::FIXED_HEIGHT, {1229, 768}, {102.5f, 0}},
        {1366, 768, ResolutionPolicy::FIXED_HEIGHT, {1366, 768}, {171, 0}},
    };
    for (const Case& c : cases) {
        h->view()->setFrameSize(c.frameW, c.frameH);
        AppDelegate app;
        EXPECT_TRUE(app.applicationDidFinishLaunching());
        EXPECT_EQ(h->view()->getResolutionPolicy(), c.policy) << c.frameW << "x" << c.frameH;
        EXPECT_EQ(GlobalVar::winSize, c.winSize) << c.frameW << "x" << c.frameH;
        EXPECT_EQ(GlobalVar::relativeSize, c.offset) << c.frameW << "x" << c.frameH;
    }
    Director* d = Director::getInstance();
    EXPECT_FALSE(d->isDisplayStats());
    EXPECT_FLOAT_EQ(d->getAnimationInterval(), 1.f / 60.f);
}

TEST_F(AppDelegateTest, LaunchMakesAViewOnlyWhenThereIsNone) {
    GLView* existing = h->view();
    AppDelegate app;
    app.applicationDidFinishLaunching();
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), existing);

    // With the view taken away, a second launch on the same delegate has to create one.
    Director::getInstance()->setOpenGLView(nullptr);
    app.applicationDidFinishLaunching();
    ASSERT_NE(Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getViewName(), "ZorvanPelkaro");
}

TEST_F(AppDelegateTest, LaunchRunsTheSplashFirstAndReachesTheMenuWithoutAnyAssets) {
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    h->frames(1);
    EXPECT_NE(h->layerAs<SceneSplash>(), nullptr);
    // Each wait ends as soon as the layer appears; the 10 seconds are only an upper limit.
    EXPECT_TRUE(h->runUntil([this] { return h->layerAs<SceneLoadingNew>() != nullptr; }, 10.0));
    EXPECT_TRUE(h->runUntil([this] { return h->layerAs<SceneMenu>() != nullptr; }, 10.0));
}

TEST_F(AppDelegateTest, BackgroundPausesMusicAndForegroundResumesOnlyPausedMusic) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    AudioEngine* audio = AudioEngine::getInstance();
    using State = RecordingAudioBackend::MusicState;

    // No music: nothing to remember.
    app.applicationDidEnterBackground();
    // The Director stops animating in the background whether or not music is playing.
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    EXPECT_FALSE(app.musicWasPlaying());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    EXPECT_EQ(h->audio().musicState(), State::Stopped);

    audio->playBackgroundMusic("sfx/theme.ogg", true);
    app.applicationDidEnterBackground();
    EXPECT_TRUE(app.musicWasPlaying());
    EXPECT_EQ(h->audio().musicState(), State::Paused);
    app.applicationWillEnterForeground();
    EXPECT_EQ(h->audio().musicState(), State::Playing);

    // The flag stays set, but music stopped in between (the parent switched it off)
    // must not start again on its own.
    audio->stopBackgroundMusic(false);
    // Going to the background with stopped music leaves the flag as it was, so it is the Stopped
    // state, not the flag, that keeps the music silent on return.
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_TRUE(app.musicWasPlaying());
    EXPECT_EQ(h->audio().musicState(), State::Stopped);

    // A new launch starts over.
    app.applicationDidFinishLaunching();
    EXPECT_FALSE(app.musicWasPlaying());
}

TEST_F(AppDelegateTest, BackgroundStopsTheFrameLoop) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    double before = h->now();
    app.applicationDidEnterBackground();
    h->frames(10);
    // Frames asked for in the background do not advance the clock at all, hence the exact
    // comparison.
    EXPECT_EQ(h->now(), before);
    app.applicationWillEnterForeground();
    h->frames(10);
    EXPECT_GT(h->now(), before);
}

TEST_F(AppDelegateTest, NativeEntryLogsAndReplacesTheDelegate) {
    platform::onLibraryLoaded(nullptr);
    Application* first = Application::getInstance();
    ASSERT_NE(dynamic_cast<AppDelegate*>(first), nullptr);
    bool sawLine = false;
    for (const auto& e : h->logs())
        if (e.channel == log::Entry::Channel::Platform && e.tag == "main" && e.priority == log::Priority::Debug &&
            e.text == "engine_application_main")
            sawLine = true;
    EXPECT_TRUE(sawLine);

    platform::onLibraryLoaded(nullptr);
    Application* second = Application::getInstance();
    ASSERT_NE(dynamic_cast<AppDelegate*>(second), nullptr);
    // The first delegate has been replaced by now, so its pointer is only compared and not used.
    EXPECT_NE(second, first);
}

}  // namespace
