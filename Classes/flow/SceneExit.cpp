/*
 * Shows the exit question over the island backdrop and leads either back to the menu or on to the
 * goodbye scene. Both ways out go through leave(), which notes the target, and playClosing(),
 * which freezes input and hands over to afterClosing() for the scene change. That whole chain runs
 * within one call, and the scene stays frozen afterwards. The review button stands apart: it opens
 * the rating request and leaves the scene as it is.
 */
#include "flow/SceneExit.h"

#include "app/Director.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneBye.h"
#include "flow/SceneMenu.h"
#include "flow/ScreenScene.h"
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
constexpr float kBackSlide = 0.5f;

// A missing picture leaves an empty sprite in its place, so the screen still builds.
Sprite* picture(const std::string& name) {
    // The callers use the result without a null test, so this must not hand back the null that
    // createSprite can give.
    if (Sprite* s = RuvelRes::createSprite(name)) return s;
    return Sprite::create();
}

}  // namespace

Scene* SceneExit::scene() { return ScreenScene::create<SceneExit>(); }

SceneExit::~SceneExit() = default;

bool SceneExit::init() {
    if (!Layer::init()) return false;
    RuvelAnalytics::logScreen("SceneExit");
    frozen = false;
    closingTarget = kToMenu;
    // Horizontal offset added to the centred layout; the sun and its rays do without it.
    rel = GlobalVar::relativeSize.x;

    backdrop.build(this, rel, GlobalVar::winSize.x);
    panelTitle = picture("PanelTitle.png");
    panelTitle->setPosition(rel + 512.f, 705.f);
    panelDialog = picture("PanelDialog.png");
    panelDialog->setPosition(rel + 512.f, 384.f);
    // The sun keeps to the screen's corner, still.
    rays = picture("Matahari2.png");
    rays->setPosition(102.f, 664.f);
    sun = picture("Matahari1.png");
    sun->setPosition(102.f, 664.f);
    question = picture("TextExit.png");
    question->setPosition(rel + 512.f, 403.f);
    title = picture("Title.png");
    title->setPosition(rel + 512.f, 584.f);
    title->setScale(0.75f);
    // With one z value for all, the list order is the drawing order: panels first, the rays
    // beneath the sun, the texts last.
    for (Sprite* s : {panelTitle, panelDialog, rays, sun, question, title}) addChild(s, 0);

    // The callbacks hold a bare `this`; the items belong to a menu that is a child of this same
    // layer.
    buttonBack = MenuItemSprite::create(picture("ButtonBack1.png"), picture("ButtonBack2.png"),
                                        [this](Ref* sender) { ButtonBackCallback(sender); });
    buttonBack->setPosition(backHome());
    buttonNantiSaja = MenuItemSprite::create(picture("ButtonNantiSaja1.png"), picture("ButtonNantiSaja2.png"),
                                             [this](Ref* sender) { ButtonNantiSajaCallback(sender); });
    buttonNantiSaja->setPosition(rel + 398.f, 272.f);
    buttonReview = MenuItemSprite::create(picture("ButtonReview1.png"), picture("ButtonReview2.png"),
                                          [this](Ref* sender) { ButtonReviewCallback(sender); });
    buttonReview->setPosition(rel + 625.f, 272.f);
    buttonMenu = Menu::create({buttonBack, buttonNantiSaja, buttonReview});
    // With the menu at the origin, the item positions set above are plain layer coordinates.
    buttonMenu->setPosition(0.f, 0.f);
    // Above the backdrop and the panels, which are all at z 0.
    addChild(buttonMenu, 1);

    backdrop.startLoops(rel, GlobalVar::winSize.x);
    listenToInput(true);
    // Comes last because it moves buttonBack, which must exist by then.
    playOpening();
    return true;
}

// ---------------------------------------------------------------- opening and closing

void SceneExit::playOpening() {
    frozen = true;
    // Overrides the home position set in init(), so that the button slides in from outside.
    buttonBack->setPosition(backAway());
    buttonBack->runAction(MoveTo::create(kBackSlide, backHome()));
    // Called directly, not after the slide, so input is open again while the button is still
    // moving.
    afterOpening();
}

void SceneExit::afterOpening() { frozen = false; }

void SceneExit::playClosing() {
    frozen = true;
    // Ends a slide-in that may still be running; otherwise two moves would pull the button to
    // different places.
    buttonBack->stopAllActions();
    buttonBack->runAction(MoveTo::create(kBackSlide, backAway()));
    // Does not wait for the slide: the button's exit and the scene's fade start together and both
    // take 0.5 s.
    afterClosing();
}

void SceneExit::afterClosing() {
    stopAllActions();
    RuvelAudio::stopAllEffects();
    Director* director = Director::getInstance();
    switch (closingTarget) {
        case kToMenu:
            director->setDepthTest(true);
            director->replaceScene(TransitionFade::create(kFade, SceneMenu::scene()));
            break;
        case kToBye:
            // The music stops only on the way to the goodbye scene; on the way to the menu it is
            // left playing.
            RuvelAudio::stopBackgroundMusic();
            director->setDepthTest(true);
            director->replaceScene(TransitionFade::create(kFade, SceneBye::scene()));
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- buttons and keys

void SceneExit::leave(int target) {
    // Once a way out is chosen, a second tap during the fade neither changes the target nor starts
    // another transition.
    if (frozen) return;
    closingTarget = target;
    playClosing();
    // Played after playClosing(), because that ends in stopAllEffects(), which would cut the sound
    // off if it had started earlier.
    RuvelAudio::playEffect(kTouch);
}

void SceneExit::ButtonBackCallback(Ref*) { leave(kToMenu); }

void SceneExit::ButtonNantiSajaCallback(Ref*) { leave(kToBye); }

void SceneExit::ButtonReviewCallback(Ref*) {
    // Needs its own frozen test, since it does not pass through leave(). It never sets the flag,
    // so the other buttons still work afterwards.
    if (frozen) return;
    RuvelAudio::playEffect(kTouch);
    GlobalVar::jniShowRate();
}

void SceneExit::onKeyPressed(EventKeyboard::KeyCode code, Event*) {
    // Exactly a tap on Back, its frozen test included.
    if (code == EventKeyboard::KeyCode::KEY_BACK) buttonBack->activate();
}

void SceneExit::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

bool SceneExit::onTouchBegan(Touch*, Event*) { return !frozen; }

void SceneExit::onTouchMoved(Touch*, Event*) {}

void SceneExit::onTouchEnded(Touch*, Event*) {}
