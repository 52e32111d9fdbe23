#include "flow/SceneMap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ads/PromoPictureDecoder.h"
#include "ads/RuvelAds.h"
#include "ads/RuvelInternalAds.h"
#include "app/Director.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneMenu.h"
#include "flow/ScreenScene.h"
#include "lessons/Scene10BulandalamIslam1.h"
#include "lessons/Scene11HaridalamIslam1.h"
#include "lessons/Scene12TataCaraWudhu0.h"
#include "lessons/Scene13TataCaraShalat0.h"
#include "lessons/Scene14Dzikir.h"
#include "lessons/Scene1RukunIslam1.h"
#include "lessons/Scene2RukunIman1.h"
#include "lessons/Scene3MalaikatdanTugasnya1.h"
#include "lessons/Scene4HurufArab1.h"
#include "lessons/Scene5AngkaArab1.h"
#include "lessons/Scene6Nabi1.h"
#include "lessons/Scene8KhulafaurRasyidin1.h"
#include "lessons/Scene9AsmaulHusna1.h"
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
constexpr float kBobStep = 1.2f;
constexpr float kBobHeight = 10.f;
// The ad button keeps this distance from the right and top edges; it slides in from
// kAdSlide further right.
constexpr float kAdMargin = 15.f;
constexpr float kAdSlide = 250.f;
constexpr float kAdSlideTime = 0.75f;
constexpr float kAdPictureWidth = 100.f;
constexpr float kAdPictureRaise = 15.f;
constexpr int kAdId = 1;

using Callback = void (SceneMap::*)(Ref*);
using SceneEntry = Scene* (*)();

struct Topic {
    const char* picture;  // the base of "<base>1.png" (normal) and "<base>2.png" (pressed)
    Callback callback;
    Vec2 position;  // x inside the layout frame
    bool upFirst;
    // Numbered like the lesson classes, not like the targets: there is no "sfx/title7".
    const char* voice;
    // Null until the topic's lesson scene exists: the button stays inert till then.
    SceneEntry lesson;
};

// One row per topic, in the order of closingTarget (row i is target i + 1).
const Topic kTopics[SceneMap::kTopicCount] = {
    {"ButtonRukunIslam", &SceneMap::ButtonRukunIslamCallback, {119.f, 524.f}, true, "sfx/title1",
     &Scene1RukunIslam1::scene},
    {"ButtonRukunIman", &SceneMap::ButtonRukunImanCallback, {159.f, 386.f}, false, "sfx/title2",
     &Scene2RukunIman1::scene},
    {"ButtonMalaikatDanTugasnya", &SceneMap::ButtonMalaikatDanTugasnyaCallback, {253.f, 538.f}, true,
     "sfx/title3", &Scene3MalaikatdanTugasnya1::scene},
    {"ButtonHurufArab", &SceneMap::ButtonHurufArabCallback, {343.f, 414.f}, false, "sfx/title4",
     &Scene4HurufArab1::scene},
    {"ButtonAngkaArab", &SceneMap::ButtonAngkaArabCallback, {237.f, 244.f}, true, "sfx/title5",
     &Scene5AngkaArab1::scene},
    {"ButtonNabidanRasul", &SceneMap::ButtonNabidanRasulCallback, {438.f, 298.f}, false, "sfx/title6",
     &Scene6Nabi1::scene},
    {"ButtonKhulafaurRasyidin", &SceneMap::ButtonKhulafaurRasyidinCallback, {571.f, 416.f}, false, "sfx/title8",
     &Scene8KhulafaurRasyidin1::scene},
    {"ButtonAsmaulHusna", &SceneMap::ButtonAsmaulHusnaCallback, {781.f, 502.f}, false, "sfx/title9",
     &Scene9AsmaulHusna1::scene},
    {"BulanDalamIslam", &SceneMap::BulanDalamIslamCallback, {921.f, 537.f}, false, "sfx/title10",
     &Scene10BulandalamIslam1::scene},
    {"ButtonHariDalamIslam", &SceneMap::ButtonHariDalamIslamCallback, {744.f, 362.f}, true, "sfx/title11",
     &Scene11HaridalamIslam1::scene},
    {"ButtonTataCaraWudhu", &SceneMap::ButtonTataCaraWudhuCallback, {651.f, 223.f}, true, "sfx/title12",
     &Scene12TataCaraWudhu0::scene},
    {"ButtonTataCaraShalat", &SceneMap::ButtonTataCaraShalatCallback, {815.f, 215.f}, false, "sfx/title13",
     &Scene13TataCaraShalat0::scene},
    {"ButtonDzikir", &SceneMap::ButtonDzikirCallback, {955.f, 297.f}, false, "sfx/title14",
     &Scene14Dzikir::scene},
};

const Topic* topic(int target) {
    if (target < 1 || target > SceneMap::kTopicCount) return nullptr;
    return &kTopics[target - 1];
}

// The buttons are made, and put into the menu, in the alphabetical order of their pictures.
std::vector<int> creationOrder() {
    std::vector<int> targets;
    for (int t = 1; t <= SceneMap::kTopicCount; ++t) targets.push_back(t);
    std::sort(targets.begin(), targets.end(),
              [](int a, int b) { return std::strcmp(topic(a)->picture, topic(b)->picture) < 0; });
    return targets;
}

// A missing picture leaves an empty sprite in its place, so the screen still builds.
Sprite* picture(const std::string& name) {
    if (Sprite* s = RuvelRes::createSprite(name)) return s;
    return Sprite::create();
}

}  // namespace

Scene* SceneMap::scene() { return ScreenScene::create<SceneMap>(); }

bool SceneMap::opensLesson(int target) {
    const Topic* t = topic(target);
    return t && t->lesson;
}

SceneMap::~SceneMap() = default;

bool SceneMap::init() {
    if (!Layer::init()) return false;

    RuvelAnalytics::logScreen("SceneMap");
    rel = GlobalVar::relativeSize.x;
    // On every entry; the facade decides whether one shows (it lets the run's first pass).
    RuvelAds::showInterstitial(false);
    frozen = false;
    closingTarget = kToMenu;

    background = picture("BackgroundMap.png");
    background->setPosition(rel + 512.f, 384.f);
    addChild(background, 0);
    title = picture("TextPilihBelajar.png");
    title->setPosition(rel + 512.f, 718.f);
    addChild(title, 0);

    buttonHome = MenuItemSprite::create(picture("ButtonHome1.png"), picture("ButtonHome2.png"),
                                        [this](Ref* sender) { ButtonBackCallback(sender); });
    buttonHome->setPosition(50.f, 720.f);
    std::vector<MenuItem*> items = {buttonHome};
    for (int target : creationOrder()) {
        const Topic& t = *topic(target);
        const std::string base = t.picture;
        const Callback callback = t.callback;
        MenuItemSprite* button = MenuItemSprite::create(picture(base + "1.png"), picture(base + "2.png"),
                                                        [this, callback](Ref* sender) { (this->*callback)(sender); });
        button->setPosition(rel + t.position.x, t.position.y);
        topicButtons[static_cast<std::size_t>(target - 1)] = button;
        items.push_back(button);
    }
    buttonMenu = Menu::createWithArray(items);
    buttonMenu->setPosition(0.f, 0.f);
    addChild(buttonMenu, 1);

    buildAdButton();

    listenToInput(true);
    playOpening();
    return true;
}

void SceneMap::buildAdButton() {
    // The query logs a view of the ad when it answers yes.
    if (!RuvelInternalAds::isAdLoaded(kAdId, PromoPicture::Use::MapAd)) return;
    // The check promises a decodable file; a picture that still will not load (or finds no
    // room in the pictures' budget), or has no width to scale by, gets no button rather
    // than a broken one.
    Sprite* adPicture = RuvelInternalAds::getAdSprite(kAdId, PromoPicture::Use::MapAd);
    if (!adPicture || adPicture->getContentSize().width <= 0.f) return;

    buttonAd = RuvelRes::createButton("ScenePilihBelajar/ButtonGameAd1.png", [this](Ref*) { adButtonCallback(); },
                                      0, 0);
    const Size size = buttonAd->getContentSize();
    buttonAd->setPosition(GlobalVar::winSize.x - size.width / 2.f - kAdMargin,
                          768.f - size.height / 2.f - kAdMargin);
    buttonMenu->addChild(buttonAd);

    adPicture->setScale(kAdPictureWidth / adPicture->getContentSize().width);
    GlobalVar::addChildFromParent(adPicture, buttonAd, 0.f, kAdPictureRaise);
    // Shown once its pixels are decoded off the main thread, while the button slides in.
    PromoPictureDecoder::showWhenDecoded(adPicture);

    buttonAd->setPositionX(buttonAd->getPositionX() + kAdSlide);
    buttonAd->runAction(EaseBackOut::create(MoveBy::create(kAdSlideTime, Vec2(-kAdSlide, 0.f))));
}

// ---------------------------------------------------------------- opening and closing

void SceneMap::playOpening() {
    frozen = true;
    // Each button starts its own bobbing on the next frame, in creation order.
    for (int target : creationOrder()) {
        MenuItemSprite* button = topicButtons[static_cast<std::size_t>(target - 1)];
        const bool upFirst = topic(target)->upFirst;
        button->runAction(CallFunc::create([this, button, upFirst] {
            if (upFirst)
                aniButton2(button);
            else
                aniButton1(button);
        }));
    }
    afterOpening();
}

void SceneMap::afterOpening() { frozen = false; }

void SceneMap::playClosing() {
    frozen = true;
    afterClosing();
}

void SceneMap::afterClosing() {
    // The layer's own actions only: the buttons keep bobbing through the fade.
    stopAllActions();
    RuvelAudio::stopAllEffects();
    SceneEntry next = nullptr;
    if (closingTarget == kToMenu) {
        next = &SceneMenu::scene;
    } else if (const Topic* t = topic(closingTarget)) {
        RuvelAudio::playVoice(t->voice);
        next = t->lesson;
    }
    if (!next) return;
    Director* director = Director::getInstance();
    director->setDepthTest(true);
    director->replaceScene(TransitionFade::create(kFade, next()));
}

void SceneMap::aniButton1(Node* node) {
    node->runAction(RepeatForever::create(
        Sequence::create(EaseSineOut::create(MoveBy::create(kBobStep, Vec2(0.f, -kBobHeight))),
                         EaseSineOut::create(MoveBy::create(kBobStep, Vec2(0.f, kBobHeight))))));
}

void SceneMap::aniButton2(Node* node) {
    node->runAction(RepeatForever::create(
        Sequence::create(EaseSineOut::create(MoveBy::create(kBobStep, Vec2(0.f, kBobHeight))),
                         EaseSineOut::create(MoveBy::create(kBobStep, Vec2(0.f, -kBobHeight))))));
}

// ---------------------------------------------------------------- buttons and keys

void SceneMap::chooseTopic(int target) {
    if (frozen || !opensLesson(target)) return;
    closingTarget = target;
    // No touch sound: the closing plays the topic's title voice instead.
    playClosing();
}

void SceneMap::ButtonBackCallback(Ref*) {
    if (frozen) return;
    closingTarget = kToMenu;
    playClosing();
    // After the closing's stop of all effects, so it is heard during the fade.
    RuvelAudio::playEffect(kTouch);
}

void SceneMap::ButtonRukunIslamCallback(Ref*) { chooseTopic(1); }
void SceneMap::ButtonRukunImanCallback(Ref*) { chooseTopic(2); }
void SceneMap::ButtonMalaikatDanTugasnyaCallback(Ref*) { chooseTopic(3); }
void SceneMap::ButtonHurufArabCallback(Ref*) { chooseTopic(4); }
void SceneMap::ButtonAngkaArabCallback(Ref*) { chooseTopic(5); }
void SceneMap::ButtonNabidanRasulCallback(Ref*) { chooseTopic(6); }
void SceneMap::ButtonKhulafaurRasyidinCallback(Ref*) { chooseTopic(7); }
void SceneMap::ButtonAsmaulHusnaCallback(Ref*) { chooseTopic(8); }
void SceneMap::BulanDalamIslamCallback(Ref*) { chooseTopic(9); }
void SceneMap::ButtonHariDalamIslamCallback(Ref*) { chooseTopic(10); }
void SceneMap::ButtonTataCaraWudhuCallback(Ref*) { chooseTopic(11); }
void SceneMap::ButtonTataCaraShalatCallback(Ref*) { chooseTopic(12); }
void SceneMap::ButtonDzikirCallback(Ref*) { chooseTopic(13); }

void SceneMap::adButtonCallback() {
    // Works even while the map closes, and leaves the map as it is.
    RuvelAnalytics::logAction("Button", "Native Ads Pilih Belajar");
    GlobalVar::jniShowUrl(RuvelInternalAds::getAdClickURL(kAdId));
}

void SceneMap::onKeyPressed(EventKeyboard::KeyCode code, Event*) {
    // Exactly a tap on Home, its frozen test included.
    if (code == EventKeyboard::KeyCode::KEY_BACK) buttonHome->activate();
}

void SceneMap::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

bool SceneMap::onTouchBegan(Touch*, Event*) { return !frozen; }

void SceneMap::onTouchMoved(Touch*, Event*) {}

void SceneMap::onTouchEnded(Touch*, Event*) {}
