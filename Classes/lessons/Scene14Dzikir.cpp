/*
 * Shows three passages of remembrance as pages with Arabic, Latin and translated text, and recites
 * them. init first resets the shared page number, then hands the table, the buttons and an opening
 * hook to the base class. The hook queues the first recitation; those of pages reached later come
 * from the table's pattern.
 */
#include "lessons/Scene14Dzikir.h"

#include "core/CustomVar.h"
#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

constexpr float kFirstPassageDelay = 1.f;

// Added per page in this order; the Arabic text takes the taps.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene14Dzikir",
               .title = {"TitleDzikir.png", {512.f, 720.f}},
               .exits = {{Scene14Dzikir::kToMap}}},
    .pages = Scene14Dzikir::kPages,
    .arrays = {{"Dzikir%dArab.png", {512.f, 468.f}},
               {"Dzikir%dLatin.png", {512.f, 328.f}},
               {"Dzikir%dArti.png", {512.f, 246.f}}},
    .pageSound = LessonScene::effect("sfx/dzikir%d"),
};

}  // namespace

Scene* Scene14Dzikir::scene() { return ScreenScene::create<Scene14Dzikir>(); }

// The reset and sDzikir belong together: the first recitation is played by a fixed name, so the
// scene must open at page 1 to match it.
bool Scene14Dzikir::init() {
    // Whatever an earlier lesson left: the first passage.
    CustomVar::page = 1;
    Hooks lessonHooks;
    lessonHooks.opening = [this] { later(kFirstPassageDelay, [this] { sDzikir(); }); };
    return build(kContent,
                 {{kBack, bind(&Scene14Dzikir::ButtonBackCallback)},
                  {kNext, bind(&Scene14Dzikir::ButtonNextCallback)},
                  {kPrevious, bind(&Scene14Dzikir::ButtonPreviousCallback)}},
                 std::move(lessonHooks));
}

// Played as an effect, not as a voice, just as the table's page sound is, so the first passage is
// handled like the others.
void Scene14Dzikir::sDzikir() { RuvelAudio::playEffect("sfx/dzikir1", false); }

// The exit to the map has no scene() function in the table, unlike the exits that lead to another
// lesson scene.
void Scene14Dzikir::ButtonBackCallback(Ref*) { leave(kToMap); }

void Scene14Dzikir::ButtonNextCallback(Ref*) { next(); }

void Scene14Dzikir::ButtonPreviousCallback(Ref*) { previous(); }
