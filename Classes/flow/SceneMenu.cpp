#include "flow/SceneMenu.h"

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "ads/RuvelAds.h"
#include "ads/RuvelInternalAds.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "core/CustomVar.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelDB.h"
#include "core/RuvelDebugger.h"
#include "core/RuvelRes.h"
#include "events/Touch.h"
#include "flow/SceneMap.h"
#include "flow/ScenePersetujuan.h"
#include "flow/ScenePromo.h"
#include "flow/ScreenScene.h"
#include "nodes/Scene.h"
#include "nodes/Transition.h"
#include "platform/Log.h"
#include "skeleton/SkeletonNode.h"
#include "sprites/Sprite.h"
#include "storage/UserDefault.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;

namespace {

const char* const kMorePack = "SceneMore";
const char* const kTouch = "sfx/touch";
const char* const kCheckAds = "checkAds";
constexpr float kFirstCheckInterval = 1.f;
constexpr float kLaterCheckInterval = 10.f;
constexpr float kPromoFade = 0.15f;

// A missing picture leaves an empty sprite in its place, so the screen still builds.
Sprite* picture(const std::string& name) {
    if (Sprite* s = RuvelRes::createSprite(name)) return s;
    return Sprite::create();
}

// Scales to 0.8, 1.2, 0.8, 1.2 and 1, `step` seconds each.
Sequence* pulse(float step, FiniteTimeAction* then = nullptr) {
    std::vector<FiniteTimeAction*> steps = {ScaleTo::create(step, 0.8f), ScaleTo::create(step, 1.2f),
                                            ScaleTo::create(step, 0.8f), ScaleTo::create(step, 1.2f),
                                            ScaleTo::create(step, 1.f)};
    if (then) steps.push_back(then);
    return Sequence::create(steps);
}

Sequence* after(float seconds, std::function<void()> call) {
    return Sequence::create(DelayTime::create(seconds), CallFunc::create(std::move(call)));
}

EaseSineOut* sineMove(float seconds, const Vec2& by) { return EaseSineOut::create(MoveBy::create(seconds, by)); }

}  // namespace

Scene* SceneMenu::scene() { return ScreenScene::create<SceneMenu>(); }

SceneMenu::~SceneMenu() = default;

Vec2 SceneMenu::whaleHome() const { return {2.f * rel + 983.f, 15.f}; }

bool SceneMenu::init() {
    if (!Layer::init()) return false;

    const int usage = UserDefault::getInstance()->getIntegerForKey("USAGE", 1);
    RuvelAnalytics::logScreen("SceneMenu");
    RuvelAds::hideBanner();
    RuvelRes::loadTexturePack(kMorePack);

    frozen = false;
    shipReady = logoReady = sunReady = whaleReady = titleReady = true;
    closingTarget = kToGate;
    rel = GlobalVar::relativeSize.x;
    const float relY = GlobalVar::relativeSize.y;
    const float w = GlobalVar::winSize.x;
    const float h = GlobalVar::winSize.y;

    // The whale's frames: 1 to 6 and back to 1.
    std::vector<SpriteFrame*> frames;
    for (int i = 1; i <= 6; ++i)
        if (Sprite* s = RuvelRes::createSprite("AnimasiPaus" + std::to_string(i) + ".png"))
            frames.push_back(s->getSpriteFrame());
    if (!frames.empty()) frames.push_back(frames.front());
    whaleAnimation = Animation::createWithSpriteFrames(frames, 0.2f);
    whale = frames.empty() ? Sprite::create() : Sprite::createWithSpriteFrame(frames.front());
    whale->setPosition(whaleHome());

    ship = picture("Kapal.png");
    ship->setPosition(rel + 77.f, 119.f);
    ship->setAnchorPoint(Vec2(0.15f, 0.5f));
    ship->setVisible(false);

    starShip = SkeletonNode::createWithFile("spine/AdsBintang.json", "spine/AdsBintang.atlas", 1.f);
    if (starShip) {
        starShip->setAnimation(0, "AdsBintang", true);
        starShip->setPosition(starShipAway());
        starShip->setVisible(false);
        starShip->setTag(1);
    }
    schedule([this](float dt) { checkAds(dt); }, kFirstCheckInterval, kCheckAds);

    // The menu's own figures swim between the first and the second band of sea.
    backdrop.buildUpper(this, rel, w);
    addChild(whale, 0);
    addChild(ship, 0);
    if (starShip) addChild(starShip, 0);
    backdrop.buildLower(this, rel);

    rays = picture("Matahari2.png");
    rays->setPosition(rel + 235.f, relY + 391.f);
    sun = picture("Matahari1.png");
    sun->setPosition(rel + 235.f, relY + 391.f);
    logo = picture("LogoRuvel.png");
    logo->setPosition(2.f * rel + 930.f, 704.f);
    title = picture("Title.png");
    title->setPosition(rel + 512.f, 600.f);
    starPanel = picture("PanelBintang.png");
    const Size panel = starPanel->getContentSize();
    starPanel->setPosition(w - panel.width / 2.f - 15.f, h - panel.height / 2.f - 15.f);
    for (Sprite* s : {rays, sun, logo, title, starPanel}) addChild(s, 0);

    buttonLearn = RuvelRes::createButton(
        "SceneMenu/ButtonBelajar.png", [this](Ref* sender) { ButtonPlayCallback(sender); }, 0, 0);
    buttonLearn->setPosition(rel + 378.f, 315.f);
    buttonPlay = MenuItemSprite::create(picture("ButtonPlay1.png"), picture("ButtonPlay2.png"),
                                        [this](Ref*) { leave(kToGameChooser); });
    buttonPlay->setPosition(rel + 646.f, 315.f);
    buttonSetting = MenuItemSprite::create(picture("ButtonSetting1.png"), picture("ButtonSetting2.png"),
                                           [this](Ref* sender) { ButtonSettingCallback(sender); });
    buttonSetting->setPosition(starPanel->getPositionX(), starPanel->getPositionY() - 220.f);
    buttonMore = MenuItemSprite::create(picture("ButtonMore1.png"), picture("ButtonMore2.png"),
                                        [this](Ref* sender) { ButtonMoreCallback(sender); });
    buttonMore->setPosition(77.f, 487.f);
    buttonMenu = Menu::create({buttonPlay, buttonMore, buttonSetting, buttonLearn});
    buttonMenu->setPosition(0.f, 0.f);
    addChild(buttonMenu, 1);

    startWhalePatrol();
    backdrop.startLoops(rel, w);
    ship->runAction(RepeatForever::create(Sequence::create(RotateBy::create(0.5f, -5.f),
                                                           MoveBy::create(0.5f, Vec2(0.f, 5.f)),
                                                           RotateBy::create(0.5f, 5.f),
                                                           MoveBy::create(0.5f, Vec2(0.f, -5.f)))));
    rays->runAction(RepeatForever::create(RotateBy::create(0.5f, 20.f)));
    title->runAction(RepeatForever::create(Sequence::create(MoveBy::create(2.f, Vec2(-50.f, -20.f)),
                                                            MoveBy::create(2.f, Vec2(100.f, 0.f)),
                                                            MoveBy::create(2.f, Vec2(-50.f, 20.f)))));

    Label* xp = Label::createWithTTF("Err_", "fonts/Zo Vazuvo.ttf", 30.f, Size(100.f, 50.f),
                                     TextHAlignment::CENTER, TextVAlignment::CENTER);
    xp->setTextColor(Color4B(51, 22, 22, 255));
    GlobalVar::setLabelWithValue(xp, RuvelDB::getUserXP(), 1);
    GlobalVar::addChildFromParent(xp, starPanel, 0.f, -5.f);

    listenToInput(true);

    RuvelInternalAds::addSideAds(this, Vec2(w - 77.f, 487.f), 1, 0);
    RuvelInternalAds::setSideAdsVisible(this, false);

    buttonMore->setVisible(false);
    buttonMore->setEnabled(false);
    logo->setVisible(false);

    promoFigure = SkeletonNode::createWithFile("internal/data/ScenePromo/ButtonPromo.json",
                                               "internal/data/ScenePromo/ButtonPromo.atlas", 0.8f);
    if (promoFigure) {
        const int language = CustomVar::getLanguage();
        if (language == 0)
            promoFigure->setAnimation(0, "Idle_ID", true);
        else if (language == 1)
            promoFigure->setAnimation(0, "Idle_EN", true);
        promoFigure->setPosition(w - 60.f, 60.f);
        addChild(promoFigure, 1);
    }

    frozen = true;
    for (Sprite* s : {rays, sun, title}) {
        s->setScale(0.f);
        s->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 1.f)));
    }

    dialogLayer = Layer::create();
    addChild(dialogLayer, 10);

    log::engine("totalPenggunaan = %d", usage);

    // The first-use, review and share dialogs choose here, from `usage`, whether to open.
    playOpening();
    return true;
}

// ---------------------------------------------------------------- opening and closing

void SceneMenu::playOpening() {
    frozen = true;
    afterOpening();
}

void SceneMenu::afterOpening() {
    RuvelInternalAds::setSideAdsVisible(this, true);
    frozen = false;
    title->setScale(0.f);
    title->runAction(Sequence::create(ScaleTo::create(0.5f, 0.1f), CallFunc::create([this] { aniTitle(); })));
}

void SceneMenu::playClosing() {
    frozen = true;
    afterClosing();
}

void SceneMenu::afterClosing() {
    stopAllActions();
    RuvelAudio::stopAllEffects();
    RuvelRes::unloadTexturePack(kMorePack);
    Director* director = Director::getInstance();
    switch (closingTarget) {
        case kToGate:
            director->setDepthTest(true);
            director->replaceScene(TransitionFade::create(0.5f, ScenePersetujuan::scene()));
            break;
        case kToMap:
            RuvelAds::showBanner();
            director->setDepthTest(true);
            director->replaceScene(TransitionFade::create(0.5f, SceneMap::scene()));
            break;
        case kToExit:
            director->setDepthTest(true);
            // The exit confirmation's scene() goes here, through a 0.5 s fade.
            break;
        case kToGameChooser:
            RuvelAds::showBanner();
            director->setDepthTest(true);
            // The game chooser's scene() goes here, through a 0.5 s fade.
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- buttons and keys

void SceneMenu::leave(int target) {
    if (frozen) return;
    RuvelAudio::playMainTheme();
    closingTarget = target;
    playClosing();
    RuvelAudio::playEffect(kTouch);
}

void SceneMenu::ButtonPlayCallback(Ref*) { leave(kToMap); }

void SceneMenu::ButtonSettingCallback(Ref*) { leave(kToGate); }

void SceneMenu::ButtonMoreCallback(Ref*) {
    if (frozen) return;
    GlobalVar::jniShowMore();
    RuvelAudio::playEffect(kTouch);
}

void SceneMenu::onKeyPressed(EventKeyboard::KeyCode code, Event*) {
    if (code != EventKeyboard::KeyCode::KEY_BACK || frozen) return;
    // The exit ad's turn with the exit confirmation is chosen here once the exit path exists;
    // until then the back key always asks for the exit confirmation.
    frozen = true;
    RuvelInternalAds::setSideAdsVisible(this, false);
    closingTarget = kToExit;
    playClosing();
    RuvelAudio::playEffect(kTouch);
}

void SceneMenu::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

// ---------------------------------------------------------------- touches

bool SceneMenu::onTouchBegan(Touch* touch, Event*) {
    if (frozen) return false;
    if (buttonMenu && !buttonMenu->isEnabled()) return false;
    const Vec2 p = touch->getLocation();
    if (shipReady && ship->getBoundingBox().containsPoint(p) && ship->isVisible()) {
        aniKapal();
    } else if (sunReady && sun->getBoundingBox().containsPoint(p)) {
        sunReady = false;
        aniMatahari();
    } else if (whaleReady && whale->getBoundingBox().containsPoint(p)) {
        aniPaus();
    } else if (titleReady && title->getBoundingBox().containsPoint(p)) {
        aniTitle();
    } else if (starShip && starShip->getBoundingBox().containsPoint(p) && starShip->isVisible() &&
               starShip->getTag() == 1 && starShip->getNumberOfRunningActions() == 0) {
        tapStarShip();
    }
    // Claimed all the same, so that the end of the touch is seen (the promotion figure).
    return true;
}

void SceneMenu::onTouchMoved(Touch*, Event*) {}

void SceneMenu::onTouchEnded(Touch* touch, Event*) {
    const Vec2 p = touch->getLocation();
    RuvelLogVec2(p, true, true);
    if (!promoFigure || !promoFigure->isVisible() || !promoFigure->getBoundingBox().containsPoint(p)) return;
    // This way out bypasses the closing: shut the other ways out before the scene changes.
    frozen = true;
    buttonMenu->setEnabled(false);
    promoFigure->setAnimation(1, "Klik", true);
    GlobalVar::layerCleanup(this);
    RuvelAudio::stopAllEffects();
    Director::getInstance()->replaceScene(TransitionFade::create(kPromoFade, ScenePromo::scene()));
    RuvelAudio::playEffect(kTouch);
}

// ---------------------------------------------------------------- the star ship

void SceneMenu::checkAds(float) {
    if (!starShip || starShip->isVisible() || !RuvelAds::isTriggeredAdsReady()) return;
    starShip->setVisible(true);
    starShip->runAction(EaseSineOut::create(MoveTo::create(2.f, Vec2(220.f, 150.f))));
    unschedule(kCheckAds);
}

void SceneMenu::tapStarShip() {
    RuvelAudio::playEffect(kTouch);
    starShip->setTag(2);
    RuvelAds::showTriggeredAds();
    starShip->runAction(Sequence::create(EaseSineIn::create(MoveTo::create(2.f, starShipAway())), Hide::create(),
                                         CallFunc::create([this] {
                                             starShip->setTag(1);
                                             schedule([this](float dt) { checkAds(dt); }, kLaterCheckInterval,
                                                      kCheckAds);
                                         })));
}

// ---------------------------------------------------------------- figures

void SceneMenu::aniKapal() {
    shipReady = false;
    RuvelAudio::playEffect("sfx/star");
    runAction(after(0.75f, [this] { aniKapalFinish(); }));
}

void SceneMenu::aniKapalFinish() { shipReady = true; }

void SceneMenu::aniLogo() {
    RuvelAudio::playEffect("sfx/razuroverez");
    logo->runAction(pulse(0.1f, CallFunc::create([this] { aniLogoFinish(); })));
}

void SceneMenu::aniLogoFinish() { logoReady = true; }

void SceneMenu::aniMatahari() {
    RuvelAudio::playEffect("sfx/star");
    sun->runAction(pulse(0.1f, CallFunc::create([this] { aniMatahariFinish(); })));
    rays->runAction(pulse(0.1f));
}

void SceneMenu::aniMatahariFinish() { sunReady = true; }

void SceneMenu::startWhalePatrol() {
    whale->runAction(RepeatForever::create(Sequence::create(
        {sineMove(2.f, Vec2(0.f, 125.f)), DelayTime::create(2.f), sineMove(2.f, Vec2(0.f, -125.f)),
         sineMove(2.f, Vec2(-400.f, 0.f)), FlipX::create(true), sineMove(2.f, Vec2(0.f, 125.f)),
         DelayTime::create(2.f), sineMove(2.f, Vec2(0.f, -125.f)), sineMove(2.f, Vec2(400.f, 0.f)),
         FlipX::create(false)})));
}

void SceneMenu::aniPaus() {
    whaleReady = false;
    whale->stopAllActions();
    whale->runAction(Sequence::create({MoveBy::create(0.5f, Vec2(0.f, 50.f)),
                                       Repeat::create(Animate::create(whaleAnimation.get()), 2),
                                       DelayTime::create(1.8f), MoveBy::create(1.f, Vec2(0.f, -150.f)),
                                       Place::create(whaleHome()), FlipX::create(false),
                                       CallFunc::create([this] { aniPausFinish(); })}));
}

void SceneMenu::aniPausFinish() {
    whaleReady = true;
    whale->stopAllActions();
    startWhalePatrol();
}

void SceneMenu::aniTitle() {
    titleReady = false;
    RuvelAudio::stopAllEffects();
    RuvelAudio::playVoice("sfx/title");
    title->runAction(pulse(0.15f));
    runAction(after(2.f, [this] { sTitleSub(); }));
}

void SceneMenu::sTitleSub() {
    const int n = GlobalVar::getRandom(1, 3);
    RuvelAudio::playVoice("sfx/title_sub" + std::to_string(n));
    runAction(after(n == 3 ? 4.5f : 2.5f, [this] { aniTitleFinish(); }));
}

void SceneMenu::aniTitleFinish() {
    titleReady = true;
    RuvelAudio::playMainTheme();
}
