#include "lessons/Scene12TataCaraWudhu1.h"

#include "core/CustomVar.h"
#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "lessons/Scene12TataCaraWudhu0.h"
#include "scene/Scene.h"
#include "scene/Touch.h"
#include "sprites/Sprite.h"

using namespace engine;

namespace {

constexpr float kPrayerDelay = 1.75f;
// Named once because the table plays it at the opening and aniTouch plays it again on a tap.
constexpr const char* kReading = "sfx/wudhu_niat";
// The header, the page's touch area, is the last picture.
constexpr std::size_t kHeader = 3;

// From the top the page reads header, Arabic, Latin, meaning; they are added in this order.
const LessonSingleScene::Content kContent{
    .lesson = {.name = "Scene12TataCaraWudhu1",
               .title = {"TitleTataCaraWudhu.png", {512.f, 720.f}},
               .exits = {{Scene12TataCaraWudhu1::kToMenu, &Scene12TataCaraWudhu0::scene}}},
    .pictures = {{"TextArabNiat.png", {512.f, 440.f}},
                 {"TextArtiNiat.png", {512.f, 247.f}},
                 {"TextLatinNiat.png", {512.f, 356.f}},
                 {"NiatWudhu.png", {512.f, 530.f}}},
    .openingVoice = LessonScene::voice(kReading),
};

}  // namespace

Scene* Scene12TataCaraWudhu1::scene() { return ScreenScene::create<Scene12TataCaraWudhu1>(); }

bool Scene12TataCaraWudhu1::init() {
    Hooks lessonHooks;
    lessonHooks.opening = [this] {
        // CustomVar::page is static and shared with other scenes, so this 1 outlives the scene
        // until something else sets it.
        CustomVar::page = 1;
        later(kPrayerDelay, [this] { sNiat(); });
    };
    return build(kContent, {{kBack, bind(&Scene12TataCaraWudhu1::ButtonBackCallback)}}, std::move(lessonHooks));
}

bool Scene12TataCaraWudhu1::onTouchBegan(Touch* touch, Event*) {
    if (frozen) return false;
    Sprite* header = itemSprites[kHeader];
    // Frozen at the hit: a back key in the same frame must not leave the reading to
    // start over on a page that is gone.
    if (header->getBoundingBox().containsPoint(touch->getLocation()))
        startAtHit(header, [this, header] { aniTouch(header); });
    return true;
}

void Scene12TataCaraWudhu1::aniTouch(Node* node) {
    frozen = true;
    // The reading starts over, and the prayer with it.
    stopAllActions();
    // A prayer already sounding is no longer in the queue, so it has to be stopped separately or
    // it would run on under the new reading.
    RuvelAudio::stopAllEffects();
    RuvelAudio::playVoice(kReading);
    // Queued after stopAllActions, which would otherwise drop the new prayer with the old one.
    later(kPrayerDelay, [this] { sNiat(); });
    // The last step, 1, leaves the header at full size.
    pulse(node, {0.8f, 1.2f, 0.9f, 1.1f, 1.f}, [this] { unfreeze(); });
}

void Scene12TataCaraWudhu1::sNiat() { RuvelAudio::playEffect("sfx/wudhu_doa_sebeluim", false); }

void Scene12TataCaraWudhu1::ButtonBackCallback(Ref*) { leave(kToMenu); }
