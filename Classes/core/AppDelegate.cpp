/*
 * Sets up the view and the shared screen measures, starts the ad service and runs the splash
 * scene, then pauses and resumes animation and music as the app leaves and returns. The resolution
 * has to be settled before the measures are taken from it, and both come before the first scene is
 * built.
 */
#include "core/AppDelegate.h"

#include "ads/RuvelInternalAds.h"
#include "app/Director.h"
#include "app/GLView.h"
#include "audio/AudioEngine.h"
#include "core/GlobalVar.h"
#include "flow/SceneSplash.h"

using namespace engine;

void AppDelegate::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    _musicWasPlaying = false;
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        view = GLView::create("ZorvanPelkaro");
        director->setOpenGLView(view);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.f / 60.f);

    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::FIXED_HEIGHT);
    // Fixed height lets the width follow the screen: 2400 x 1080 gives about 1707 x 768. That is
    // wider than the design, so the whole design is fitted inside the screen instead.
    if (director->getVisibleSize().width > kDesignWidth)
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::SHOW_ALL);

    Size visible = director->getVisibleSize();
    GlobalVar::winSize = Vec2(visible.width, visible.height);
    // Half the surplus over the base frame on each axis; 1366 x 768 gives (171, 0).
    GlobalVar::relativeSize =
        Vec2((visible.width - kBaseFrameWidth) / 2.f, (visible.height - kBaseFrameHeight) / 2.f);

    RuvelInternalAds::init();
    Director::getInstance()->runWithScene(SceneSplash::scene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    AudioEngine* audio = AudioEngine::getInstance();
    if (audio->isBackgroundMusicPlaying()) {
        _musicWasPlaying = true;
        audio->pauseBackgroundMusic();
    }
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    // The engine resumes only paused music: a track stopped since then stays stopped.
    if (_musicWasPlaying) AudioEngine::getInstance()->resumeBackgroundMusic();
}
