#include "games/ScenePilihBermain.h"

#include <cstddef>

#include "ads/RuvelAds.h"
#include "ads/RuvelInternalAds.h"
#include "app/Director.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneMenu.h"
#include "flow/ScreenScene.h"
#include "games/SceneGameCepatTepat.h"
#include "scene/ActionEase.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;

namespace {

const char* const kTouch = "sfx/touch";
constexpr float kFade = 0.5f;
constexpr int kAdId = 1;
// The ad button keeps this distance from the right and top edges and slides in from
// kAdSlide further right; the ad's picture on it is kAdPictureWidth wide.
constexpr float kAdMargin = 15.f;
constexpr float kAdSlide = 250.f;
constexpr float kAdSlideTime = 0.75f;
constexpr float kAdPictureWidth = 75.f;
// The game buttons come from a screen width away, in 2 s.
constexpr float kSlide = 1366.f;
constexpr float kSlideTime = 2.f;

// Game k's place (x inside the layout frame): the top row 1 to 3, the bottom row 4 to 6.
const Vec2 kGamePlaces[ScenePilihBermain::kGameCount] = {{252.f, 510.f}, {512.f, 510.f}, {772.f, 510.f},
                                                          {252.f, 250.f}, {512.f, 250.f}, {772.f, 250.f}};

Sprite* picture(const std::string& name) {
    if (Sprite* s = RuvelRes::createSprite(name)) return s;
    return Sprite::create();
}

}  // namespace

Scene* ScenePilihBermain::scene() { return ScreenScene::create<ScenePilihBermain>(); }

bool ScenePilihBermain::init() {
    if (!Layer::init()) return false;

    RuvelAnalytics::logScreen("ScenePilihBermain");
    rel = GlobalVar::relativeSize.x;
    RuvelAds::showBanner();
    frozen = false;
    closingTarget = kToMenu;

    background = picture("ScenePilihBermain/BGScenePilihBermain.png");
    background->setPosition(rel + 512.f, 384.f);
    addChild(background, 0);
    title = picture("ScenePilihBermain/TextPilihBermain.png");
    title->setPosition(rel + 512.f, 718.f);
    addChild(title, 0);

    homeButton = MenuItemSprite::create(picture("ButtonHome1.png"), picture("ButtonHome2.png"),
                                        [this](Ref* sender) { ButtonBackCallback(sender); });
    homeButton->setPosition(50.f, 720.f);
    buttonMenu = Menu::create({homeButton});
    buttonMenu->setPosition(0.f, 0.f);
    addChild(buttonMenu, 1);

    buildAdButton();

    for (int k = 1; k <= kGameCount; ++k) {
        MenuItemSprite* button =
            RuvelRes::createButton("ScenePilihBermain/ButtonBermain" + std::to_string(k) + ".png",
                                   [this](Ref* sender) { ButtonGameCallback(sender); }, 0, 0);
        const Vec2 place = kGamePlaces[k - 1];
        button->setPosition(rel + place.x, place.y);
        buttonMenu->addChild(button);
        gameButtons[static_cast<std::size_t>(k - 1)] = button;
        // The top row comes from the left, its right button first; the bottom row from the
        // right, its left button first.
        const bool top = k <= 3;
        const float delay = top ? 0.4f - 0.2f * static_cast<float>(k - 1) : 0.2f * static_cast<float>(k - 4);
        const float from = top ? -kSlide : kSlide;
        button->setPositionX(button->getPositionX() + from);
        button->runAction(Sequence::create(
            DelayTime::create(delay),
            EaseBackOut::create(EaseSineOut::create(MoveBy::create(kSlideTime, Vec2(-from, 0.f))))));
    }

    listenToInput(true);
    // Opens unfrozen at once: the buttons take taps while they are still sliding in.
    playOpening();
    return true;
}

void ScenePilihBermain::buildAdButton() {
    // The query logs a view of the ad when it answers yes.
    if (!RuvelInternalAds::isAdLoaded(kAdId)) return;
    // The check promises a decodable picture; one that still will not load, or has no
    // width to scale by, gets no button rather than a broken one.
    Sprite* adPicture = RuvelInternalAds::getAdSprite(kAdId);
    if (!adPicture || adPicture->getContentSize().width <= 0.f) return;

    adButton = RuvelRes::createButton("ScenePilihBermain/ButtonGameAd2.png", [this](Ref*) { adButtonCallback(); },
                                      0, 0);
    const Size size = adButton->getContentSize();
    adButton->setPosition(GlobalVar::winSize.x - size.width / 2.f - kAdMargin, 768.f - size.height / 2.f - kAdMargin);
    buttonMenu->addChild(adButton);

    adPicture->setScale(kAdPictureWidth / adPicture->getContentSize().width);
    GlobalVar::addChildFromParent(adPicture, adButton, 0.f, 0.f);

    adButton->setPositionX(adButton->getPositionX() + kAdSlide);
    adButton->runAction(EaseBackOut::create(MoveBy::create(kAdSlideTime, Vec2(-kAdSlide, 0.f))));
}

void ScenePilihBermain::adButtonCallback() {
    // Works even while the chooser closes, and leaves it as it is.
    RuvelAnalytics::logAction("Button", "Native Ads Pilih Bermain");
    GlobalVar::jniShowUrl(RuvelInternalAds::getAdClickURL(kAdId));
}

// ---------------------------------------------------------------- opening and closing

void ScenePilihBermain::playOpening() {
    frozen = true;
    RuvelAudio::playEffect("sfx/whoof");
    RuvelAudio::playEffect("sfx/title_pilih_bermain");
    afterOpening();
}

void ScenePilihBermain::playClosing() {
    frozen = true;
    afterClosing();
}

void ScenePilihBermain::afterClosing() {
    stopAllActions();
    RuvelAudio::stopAllEffects();
    Director* director = Director::getInstance();
    if (closingTarget >= 1 && closingTarget <= kGameCount) {
        RuvelAudio::playEffect("sfx/voices_id/title_bermain_" + std::to_string(closingTarget));
        SceneGameCepatTepat::kategori = closingTarget;
        director->replaceScene(TransitionFade::create(kFade, SceneGameCepatTepat::scene()));
    } else if (closingTarget == kToMenu) {
        director->setDepthTest(true);
        director->replaceScene(TransitionFade::create(kFade, SceneMenu::scene()));
    }
}

// ---------------------------------------------------------------- buttons and keys

void ScenePilihBermain::ButtonGameCallback(Ref* sender) {
    if (frozen) return;
    for (std::size_t i = 0; i < gameButtons.size(); ++i) {
        if (gameButtons[i] != sender) continue;
        closingTarget = static_cast<int>(i) + 1;
        playClosing();
        RuvelAudio::playEffect(kTouch);
        return;
    }
}

void ScenePilihBermain::ButtonBackCallback(Ref*) {
    if (frozen) return;
    closingTarget = kToMenu;
    playClosing();
    RuvelAudio::playEffect(kTouch);
}

void ScenePilihBermain::onKeyPressed(EventKeyboard::KeyCode code, Event*) {
    // Exactly a tap on Home, its freeze test included.
    if (code == EventKeyboard::KeyCode::KEY_BACK) homeButton->activate();
}

void ScenePilihBermain::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

bool ScenePilihBermain::onTouchBegan(Touch*, Event*) { return !frozen; }

void ScenePilihBermain::onTouchMoved(Touch*, Event*) {}

void ScenePilihBermain::onTouchEnded(Touch*, Event*) {}
