/*
 * Shows the goodbye figure and ends the application by timer. init() builds the screen and calls
 * playOpening(), which starts two independent delays: one leads to the sound, the other to the
 * exit. Touches are refused until the exit step, and the key handlers do nothing.
 */
#include "flow/SceneBye.h"

#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "skeleton/SkeletonNode.h"

using namespace engine;

Scene* SceneBye::scene() { return ScreenScene::create<SceneBye>(); }

SceneBye::~SceneBye() = default;

bool SceneBye::init() {
    if (!Layer::init()) return false;
    RuvelAnalytics::logScreen("SceneBye");
    listenToInput(true);
    frozen = false;

    LayerColor* white = LayerColor::create(Color4B(255, 255, 255, 255));
    white->setPosition(0.f, 0.f);
    figure = SkeletonNode::createWithFile("spine/bye.json", "spine/bye.atlas", 0.9f);
    addChild(white, 0);
    // Without the figure the screen stays white, but the timers below still start, so the
    // application still ends.
    if (figure) {
        figure->setAnimation(0, "Bye", true);
        figure->setPosition(GlobalVar::relativeSize.x + 512.f, 256.f + GlobalVar::relativeSize.y);
        addChild(figure, 0);
    }
    playOpening();
    return true;
}

void SceneBye::playOpening() {
    frozen = true;
    // Two separate sequences, both counted from the same moment: the end comes at 2 s, not 2 s
    // after the sound.
    runAction(Sequence::create(DelayTime::create(kSoundAt), CallFunc::create([this] { playClosing(); })));
    runAction(Sequence::create(DelayTime::create(kEndAt), CallFunc::create([this] { afterOpening(); })));
}

void SceneBye::afterOpening() {
    frozen = false;
    GlobalVar::jniExitApp();
}

void SceneBye::playClosing() { RuvelAudio::playEffect("sfx/bye"); }

void SceneBye::afterClosing() {
    // Also cancels the two timelines if they are still waiting, the exit included.
    stopAllActions();
    RuvelAudio::stopAllEffects();
}

bool SceneBye::onTouchBegan(Touch*, Event*) { return !frozen; }
void SceneBye::onTouchMoved(Touch*, Event*) {}
void SceneBye::onTouchEnded(Touch*, Event*) {}
void SceneBye::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void SceneBye::onKeyReleased(EventKeyboard::KeyCode, Event*) {}
