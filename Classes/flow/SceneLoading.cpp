/*
 * Shows a still island picture with one animated whale, grows the title in, then moves on to the
 * main menu. init fills the sprite members from a table and ends in playOpening, which queues
 * afterClosing as the last step of a timed sequence. closingTarget decides where afterClosing
 * leads, so it must be set before that call. Later uses of the sprites that may be missing test
 * for null.
 */
#include "flow/SceneLoading.h"

#include <string>
#include <vector>

#include "ads/RuvelAds.h"
#include "app/Director.h"
#include "base/Log.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneMenu.h"
#include "flow/ScreenScene.h"
#include "scene/ActionEase.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/Transition.h"
#include "sprites/Animation.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "ui/Menu.h"

using namespace engine;

namespace {

// Names count from 1: AnimasiPaus1.png to AnimasiPaus6.png, the first doubling as the resting
// picture.
constexpr int kWhaleFrames = 6;

std::string whaleFrame(int n) { return "AnimasiPaus" + std::to_string(n) + ".png"; }

}  // namespace

Scene* SceneLoading::scene() { return ScreenScene::create<SceneLoading>(); }

SceneLoading::~SceneLoading() = default;

bool SceneLoading::init() {
    if (!Layer::init()) return false;
    RuvelAnalytics::logScreen("SceneLoading");
    RuvelAds::hideBanner();
    frozen = false;
    closingTarget = 0;
    rel = GlobalVar::relativeSize.x;

    // Bare x values ignore rel, rel + x shifts with it, and 2 * rel + x shifts twice as far. With
    // rel = 100 the sun stays at 102, the title lands at 612 and the logo at 1130.
    const struct {
        Sprite** slot;
        std::string picture;
        Vec2 at;
    } scenery[] = {
        {&background, "Background.png", {rel + 512.f, 384.f}},
        {&cloud, "Awan.png", {rel + 492.f, 505.f}},
        {&panelTitle, "PanelTitle.png", {rel + 512.f, 705.f}},
        {&island3, "Pulau3.png", {rel + 868.f, 161.f}},
        {&island2, "Pulau2.png", {rel + 608.f, 162.f}},
        {&island1, "Pulau1.png", {rel + 228.f, 195.f}},
        {&whale, whaleFrame(1), {2.f * rel + 812.f, 234.f}},
        {&sea[0], "Laut.png", {rel + 512.f, 106.f}},
        {&sea[1], "Laut.png", {rel + 512.f, 76.f}},
        {&sea[2], "Laut.png", {rel + 512.f, 33.f}},
        {&panelDialog, "PanelDialog.png", {rel + 512.f, 384.f}},
        {&logo, "LogoRuvel.png", {2.f * rel + 930.f, 704.f}},
        {&sunRays, "Matahari2.png", {102.f, 671.f}},
        {&sun, "Matahari1.png", {102.f, 671.f}},
        {&title, "Title.png", {rel + 512.f, 384.f}},
    };
    // All share z order 0, so the table's order is the drawing order, back to front.
    for (const auto& s : scenery) {
        *s.slot = RuvelRes::createSprite(s.picture);
        if (!*s.slot) {
            log::android(log::Priority::Error, "SceneLoading", "missing picture %s; left out", s.picture.c_str());
            continue;
        }
        (*s.slot)->setPosition(s.at);
        addChild(*s.slot, 0);
    }
    if (panelDialog) panelDialog->setVisible(false);
    if (title) title->setScale(0.f);

    buttonMenu = Menu::create();
    buttonMenu->setPosition(0.f, 0.f);
    addChild(buttonMenu, 1);

    if (whale) {
        // Frames absent from the cache are skipped; with none found the whale keeps its first
        // picture.
        std::vector<SpriteFrame*> frames;
        for (int n = 1; n <= kWhaleFrames; ++n)
            if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(whaleFrame(n)))
                frames.push_back(f);
        // No delay between frames, as built: each frame plays the whole swim once.
        if (!frames.empty())
            whale->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, 0.f))));
    }

    listenToInput(true);
    playOpening();
    return true;
}

void SceneLoading::playOpening() {
    frozen = true;
    RuvelAudio::playEffect("sfx/zorvan");
    auto leave = CallFunc::create([this] { afterClosing(); });
    // 0.5 s of growth plus 3.5 s of rest make 4 s; without a title the layer waits the same 4 s,
    // so the scene still moves on.
    if (title)
        title->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.5f, 1.f)), DelayTime::create(3.5f), leave));
    else
        runAction(Sequence::create(DelayTime::create(4.f), leave));
    // Runs at once, not when the title has grown, so the freeze set above ends before this method
    // returns.
    afterOpening();
}

void SceneLoading::afterOpening() { frozen = false; }

void SceneLoading::playClosing() {
    frozen = true;
    afterClosing();
}

void SceneLoading::afterClosing() {
    // Stops the layer's own actions, not its children's: the whale swims on into the fade.
    stopAllActions();
    RuvelAudio::stopAllEffects();
    switch (closingTarget) {
        case 0: Director::getInstance()->replaceScene(TransitionFade::create(0.5f, SceneMenu::scene())); break;
        default: break;
    }
}

void SceneLoading::unfreeze() { frozen = false; }

bool SceneLoading::onTouchBegan(Touch*, Event*) { return !frozen; }
void SceneLoading::onTouchMoved(Touch*, Event*) {}
void SceneLoading::onTouchEnded(Touch*, Event*) {}
// The back key does nothing here: the intro leaves on its own.
void SceneLoading::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void SceneLoading::onKeyReleased(EventKeyboard::KeyCode, Event*) {}
