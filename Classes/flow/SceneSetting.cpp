/*
 * Builds a settings page of link buttons over a backdrop and returns to the menu through Home.
 * init creates the nodes and ends in playOpening, which leaves input open. The link callbacks
 * share link, which tests frozen, plays the touch sound and runs a plain function. Home sets
 * closingTarget, then playClosing freezes the page and afterClosing replaces the scene; frozen
 * stays set on that path, so further taps are ignored during the fade.
 */
#include "flow/SceneSetting.h"

#include "app/Director.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneMenu.h"
#include "flow/ScreenScene.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;

namespace {

const char* const kTouch = "sfx/touch";
const char* const kFont = "fonts/Dimbo.ttf";
constexpr float kFade = 0.5f;
// The one target afterClosing acts on.
constexpr int kToMenu = 0;

// Falls back to an empty sprite when the picture cannot be made, so callers such as init can
// position it and measure its size without a null test.
Sprite* picture(const std::string& name) {
    if (Sprite* s = RuvelRes::createSprite(name)) return s;
    return Sprite::create();
}

// Takes the normal and pressed pictures from one base name: "ButtonRate" stands for
// "ButtonRate1.png" and "ButtonRate2.png".
MenuItemSprite* button(const std::string& base, const Vec2& point, MenuItem::Callback callback) {
    MenuItemSprite* item = MenuItemSprite::create(picture(base + "1.png"), picture(base + "2.png"), std::move(callback));
    item->setPosition(point);
    return item;
}

}  // namespace

Scene* SceneSetting::scene() { return ScreenScene::create<SceneSetting>(); }

SceneSetting::~SceneSetting() = default;

bool SceneSetting::init() {
    if (!Layer::init()) return false;
    RuvelAnalytics::logScreen("SceneSetting");
    frozen = false;
    closingTarget = kToMenu;
    // Shift of the layout frame in x. Home below does without it and so keeps 50 from the left
    // edge; the link column stands at rel + 135, in steps of 100 from 575 down to 175.
    rel = GlobalVar::relativeSize.x;
    const float w = GlobalVar::winSize.x;

    backdrop.build(this, rel, w);
    musicOn = picture("ButtonMusic1.png");
    musicOff = picture("ButtonMusic2.png");
    for (Sprite* s : {musicOn, musicOff}) {
        s->setPosition(rel + 512.f, 314.f);
        s->setVisible(false);
        addChild(s, 0);
    }
    panel = picture("PanelSetting1.png");
    panel->setPosition(rel + 512.f, 381.f);
    addChild(panel, 0);

    buttonHome = button("ButtonHome", Vec2(50.f, 720.f), [this](Ref* s) { ButtonHomeCallback(s); });
    buttonRate = button("ButtonRate", Vec2(rel + 135.f, 575.f), [this](Ref* s) { ButtonRateCallback(s); });
    buttonMore = button("ButtonMore", Vec2(rel + 135.f, 475.f), [this](Ref* s) { ButtonMoreCallback(s); });
    buttonMail = button("ButtonMail", Vec2(rel + 135.f, 375.f), [this](Ref* s) { ButtonMailCallback(s); });
    buttonFacebook =
        button("ButtonFacebook", Vec2(rel + 135.f, 275.f), [this](Ref* s) { ButtonFacebookCallback(s); });
    buttonTwitter = button("ButtonTwitter", Vec2(rel + 135.f, 175.f), [this](Ref* s) { ButtonTwitterCallback(s); });
    buttonMenu = Menu::create({buttonHome, buttonRate, buttonMore, buttonMail, buttonFacebook, buttonTwitter});
    buttonMenu->setPosition(0.f, 0.f);
    addChild(buttonMenu, 1);

    backdrop.startLoops(rel, w);
    listenToInput(true);

    versionLabel = Label::createWithTTF("v" + GlobalVar::jniGetVersion(), kFont, 20.f, Size::ZERO,
                                        TextHAlignment::RIGHT, TextVAlignment::CENTER);
    versionLabel->enableOutline(Color4B(0, 0, 0, 255), 3);
    // Anchored at its right edge, so a longer version text grows to the left and keeps its margin.
    versionLabel->setAnchorPoint(Vec2(1.f, 0.5f));
    const Size p = panel->getContentSize();
    // The label is a child of the panel, so this is in the panel's own coordinates: a panel of 700
    // by 500 puts the right end of the text at 650, 430.
    versionLabel->setPosition(p.width - 50.f, p.height - 70.f);
    panel->addChild(versionLabel);

    playOpening();
    return true;
}

// frozen is set and cleared within this one call, so the page takes input as soon as init is done.
void SceneSetting::playOpening() {
    frozen = true;
    afterOpening();
}

void SceneSetting::afterOpening() { frozen = false; }

// Runs afterClosing at once, so closingTarget must be set before the call.
void SceneSetting::playClosing() {
    frozen = true;
    afterClosing();
}

void SceneSetting::afterClosing() {
    stopAllActions();
    RuvelAudio::stopAllEffects();
    // With another target the actions and effects have already been stopped, but the scene stays.
    if (closingTarget != kToMenu) return;
    Director* director = Director::getInstance();
    director->setDepthTest(true);
    director->replaceScene(TransitionFade::create(kFade, SceneMenu::scene()));
}

void SceneSetting::ButtonHomeCallback(Ref*) {
    // Turns away a second tap, or a back key, once the closing has begun; otherwise the scene
    // would be replaced twice.
    if (frozen) return;
    closingTarget = kToMenu;
    playClosing();
    // After the closing's stop of all effects, so it is heard during the fade.
    RuvelAudio::playEffect(kTouch);
}

// Takes a plain function pointer, so a lambda passed here cannot capture anything. frozen is left
// alone: the page stays usable after the link, and another tap runs it again.
void SceneSetting::link(void (*action)()) {
    if (frozen) return;
    RuvelAudio::playEffect(kTouch);
    action();
}

void SceneSetting::ButtonRateCallback(Ref*) { link(&GlobalVar::jniShowRate); }
void SceneSetting::ButtonMoreCallback(Ref*) { link(&GlobalVar::jniShowMore); }
void SceneSetting::ButtonMailCallback(Ref*) { link(&GlobalVar::jniShowMail); }

void SceneSetting::ButtonFacebookCallback(Ref*) {
    link([] {
        // Logged inside the action, so a tap ignored while frozen is not counted.
        RuvelAnalytics::logAction("Button", "Facebook");
        GlobalVar::jniShowFB();
    });
}

void SceneSetting::ButtonTwitterCallback(Ref*) {
    link([] {
        RuvelAnalytics::logAction("Button", "Twitter");
        GlobalVar::jniShowTwitter();
    });
}

bool SceneSetting::onTouchBegan(Touch*, Event*) { return !frozen; }
void SceneSetting::onTouchMoved(Touch*, Event*) {}
void SceneSetting::onTouchEnded(Touch*, Event*) {}

void SceneSetting::onKeyPressed(EventKeyboard::KeyCode code, Event*) {
    // Goes through the Home item and so meets the same frozen test as a tap.
    if (code == EventKeyboard::KeyCode::KEY_BACK) buttonHome->activate();
}

void SceneSetting::onKeyReleased(EventKeyboard::KeyCode, Event*) {}
