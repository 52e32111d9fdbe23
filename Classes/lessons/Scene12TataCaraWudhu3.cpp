/*
 * Shows the prayer after ablution on three vertical pages and plays a reading followed by the
 * recited prayer. The same panel picture is listed three times, once per page, so each array must
 * keep as many names as kPages. Two hooks drive the sound: one runs at the opening, the other on a
 * heading tap, and both end by queuing sDoa. Moving up or down goes to the base class without
 * touching that queue here.
 */
#include "lessons/Scene12TataCaraWudhu3.h"

#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "lessons/Scene12TataCaraWudhu0.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

constexpr float kPrayerDelay = 2.5f;
constexpr const char* kReading = "sfx/wudhu_setelah";

// Each page: its panel, the heading (the touch area) above it, the text below its centre.
const LessonVerticalPageScene::Content kContent{
    .lesson = {.name = "Scene12TataCaraWudhu3",
               .title = {"TitleTataCaraWudhu.png", {512.f, 720.f}},
               .exits = {{Scene12TataCaraWudhu3::kToMenu, &Scene12TataCaraWudhu0::scene}},
               .titleOverContent = true},
    .pages = Scene12TataCaraWudhu3::kPages,
    .arrays = {{{"DoaSetelahWudhu.png", "DoaSetelahWudhu.png", "DoaSetelahWudhu.png"}, 147.f},
               {{"TextArabSetelah.png", "TextLatinSetelah.png", "TextArtiSetelah.png"}, -49.f}},
    .headingArray = 0,
};

}  // namespace

Scene* Scene12TataCaraWudhu3::scene() { return ScreenScene::create<Scene12TataCaraWudhu3>(); }

bool Scene12TataCaraWudhu3::init() {
    Hooks lessonHooks;
    // Nothing has been queued by this scene yet, so unlike the tap below the opening has nothing
    // to cancel.
    lessonHooks.opening = [this] {
        RuvelAudio::playVoice(kReading);
        later(kPrayerDelay, [this] { sDoa(); });
    };
    // A heading tap starts the reading over, and the prayer after it.
    lessonHooks.tapped = [this] {
        // Without this the prayer queued earlier would still come. With a tap 2 s after the
        // opening, the old one would sound at 2.5 s, in the middle of the new reading; now the
        // prayer comes at 4.5 s.
        stopAllActions();
        // Covers the other case, a tap after the prayer has begun, when it is no longer waiting
        // but sounding.
        RuvelAudio::stopAllEffects();
        RuvelAudio::playVoice(kReading);
        later(kPrayerDelay, [this] { sDoa(); });
    };
    return build(kContent,
                 {{kBack, bind(&Scene12TataCaraWudhu3::ButtonBackCallback)},
                  {kUp, bind(&Scene12TataCaraWudhu3::ButtonUpCallBack)},
                  {kDown, bind(&Scene12TataCaraWudhu3::ButtonDownCallBack)}},
                 std::move(lessonHooks));
}

void Scene12TataCaraWudhu3::sDoa() {
    // Lets the prayer be heard alone, where Scene12TataCaraWudhu1::sNiat plays over what is still
    // sounding.
    RuvelAudio::stopAllEffects();
    RuvelAudio::playEffect("sfx/wudhu_doa_sesudah", false);
}

void Scene12TataCaraWudhu3::ButtonBackCallback(Ref*) { leave(kToMenu); }

void Scene12TataCaraWudhu3::ButtonUpCallBack(Ref*) { up(); }

void Scene12TataCaraWudhu3::ButtonDownCallBack(Ref*) { down(); }
