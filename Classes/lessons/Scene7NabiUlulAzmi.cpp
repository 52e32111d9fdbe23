#include "lessons/Scene7NabiUlulAzmi.h"

#include <utility>

#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "lessons/LessonTimeline.h"
#include "lessons/Scene6Nabi1.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/Scene.h"
#include "scene/Touch.h"
#include "sprites/Sprite.h"

using namespace engine;

namespace {

// The narration: each voice this long after the one before; none stops another.
constexpr float kSecondVoice = 14.61f;
constexpr float kThirdVoice = 3.6f;
constexpr float kPopInsStart = 1.55f;
constexpr float kPopInGap = 2.f;
constexpr float kPopInSeconds = 0.5f;
constexpr float kAnswerDelay = 2.5f;
const char* const kTextVoice = "sfx/ulul_azmi1";

// The title stands lower than usual and goes in before the text; the prophets are
// invisible (scale 0) until they pop in.
const LessonSingleScene::Content kContent{
    .lesson = {.name = "Scene7NabiUlulAzmi",
              .title = {"TitleUlulAzmi.png", {512.f, 705.f}},
              .exits = {{Scene7NabiUlulAzmi::kToProphets, &Scene6Nabi1::scene}},
              .titleAfterPanel = true},
    .pictures = {{"TextUlulAzmi.png", {512.f, 379.f}},
                 {"Nabi3.png", {270.f, 232.f}, 0.f},
                 {"Nabi6.png", {390.f, 232.f}, 0.f},
                 {"Nabi14.png", {512.f, 232.f}, 0.f},
                 {"Nabi24.png", {630.f, 232.f}, 0.f},
                 {"Nabi25.png", {750.f, 232.f}, 0.f}},
    .openingVoice = LessonScene::voice(kTextVoice),
};

}  // namespace

Scene* Scene7NabiUlulAzmi::scene() { return ScreenScene::create<Scene7NabiUlulAzmi>(); }

bool Scene7NabiUlulAzmi::init() {
    questFinished = false;
    prophetCount = 0;
    Hooks lessonHooks;
    lessonHooks.opening = [this] {
        runTimeline(this, {{kSecondVoice, [this] { sQuest1(); }},
                           {kThirdVoice, [this] { sQuest2(); }},
                           {kPopInsStart, [this] { sQuest3(); }}});
    };
    // The opening needs the pictures' members: they are set before any of its cues runs.
    if (!build(kContent, {{kBack, bind(&Scene7NabiUlulAzmi::ButtonBackCallback)}}, std::move(lessonHooks)))
        return false;
    text = itemSprites[0];
    for (std::size_t i = 0; i < prophetSprites.size(); ++i) prophetSprites[i] = itemSprites[i + 1];
    return true;
}

void Scene7NabiUlulAzmi::sQuest1() { RuvelAudio::playVoice("sfx/ulul_azmi2"); }

void Scene7NabiUlulAzmi::sQuest2() { RuvelAudio::playVoice("sfx/ulul_azmi3"); }

void Scene7NabiUlulAzmi::sQuest3() {
    for (int i = 0; i < kProphets; ++i) {
        Sprite* prophet = prophetSprites[static_cast<std::size_t>(i)];
        prophet->runAction(Sequence::create(DelayTime::create(kPopInGap * static_cast<float>(i)),
                                            ScaleTo::create(kPopInSeconds, kProphetScale),
                                            CallFunc::create([this] { sNabi(); })));
    }
}

void Scene7NabiUlulAzmi::sNabi() {
    // The count picks the voice, not the picture that called: the pop-ins end in order.
    ++prophetCount;
    RuvelAudio::stopAllEffects();
    if (prophetCount < 1 || prophetCount > kProphets) return;
    speakProphet(prophetCount);
    if (prophetCount == kProphets) runTimeline(this, {{kAnswerDelay, [this] { questFinish(); }}});
}

void Scene7NabiUlulAzmi::questFinish() {
    prophetCount = 0;
    questFinished = true;
}

void Scene7NabiUlulAzmi::speakProphet(int position) {
    RuvelAudio::playVoice(lessonName("sfx/nabi%d", kProphetNumbers[static_cast<std::size_t>(position - 1)]));
}

bool Scene7NabiUlulAzmi::onTouchBegan(Touch* touch, Event*) {
    if (frozen) return false;
    if (!questFinished) return true;
    const Vec2 p = touch->getLocation();
    // Frozen from the hit on, not from the bounce's first step a frame later, so that
    // neither a second finger nor the back key gets in between.
    if (text->getBoundingBox().containsPoint(p) && ScreenScene::claimInput()) {
        frozen = true;
        RuvelAudio::stopAllEffects();
        RuvelAudio::playVoice(kTextVoice);
        text->runAction(CallFunc::create([this] { aniTouch(text); }));
    }
    for (int i = 0; i < kProphets; ++i) {
        Sprite* prophet = prophetSprites[static_cast<std::size_t>(i)];
        if (!prophet->getBoundingBox().containsPoint(p)) continue;
        if (!ScreenScene::claimInput()) break;
        frozen = true;
        prophet->runAction(CallFunc::create([this, prophet] { aniTouch(prophet); }));
        RuvelAudio::stopAllEffects();
        speakProphet(i + 1);
        break;
    }
    return true;
}

void Scene7NabiUlulAzmi::aniTouch(Node* node) {
    frozen = true;
    const float s = node->getScale();
    pulse(node, {0.8f * s, 1.2f * s, 0.9f * s, 1.1f * s, s}, [this] { unfreeze(); });
}

void Scene7NabiUlulAzmi::ButtonBackCallback(Ref*) {
    if (frozen) return;
    // The pop-ins run on the pictures, which the closing's stop of the layer's actions
    // does not reach: without this a prophet could still speak over the way back.
    for (Sprite* prophet : prophetSprites) prophet->stopAllActions();
    leave(kToProphets);
}
