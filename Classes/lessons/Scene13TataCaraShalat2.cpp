/*
 * Shows the twelve movements of prayer as pages and speaks an introduction before the first of
 * them. Each page stacks a picture, a fixed heading, a panel and a text, and the touch and bounce
 * lists point at the last two by index, 2 and 3. The opening hook plays the introduction and
 * queues sGerakan, while the voices of pages reached later come from the pattern in the table.
 */
#include "lessons/Scene13TataCaraShalat2.h"

#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "lessons/Scene13TataCaraShalat0.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// Counted from the start of the introduction, not from its end, so a longer recording needs a
// longer delay.
constexpr float kFirstMovementDelay = 2.f;

// Added per page in this order, so the text lies over its panel.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene13TataCaraShalat2",
               .title = {"TitleTataCaraShalat.png", {512.f, 720.f}},
               .exits = {{Scene13TataCaraShalat2::kToMenu, &Scene13TataCaraShalat0::scene}}},
    .pages = Scene13TataCaraShalat2::kPages,
    .arrays = {{"GerakanShalat%d.png", {512.f, 396.f}},
               {"GerakanShalat.png", {512.f, 623.f}},
               {"PanelGerakan.png", {512.f, 223.f}},
               {"TextGerakanShalat%d.png", {512.f, 222.f}}},
    // The text panel takes the taps; it bounces with its text.
    .touchArrays = {2},
    .pulseArrays = {2, 3},
    .pageSound = LessonScene::voice("sfx/sholat%d"),
};

}  // namespace

Scene* Scene13TataCaraShalat2::scene() { return ScreenScene::create<Scene13TataCaraShalat2>(); }

bool Scene13TataCaraShalat2::init() {
    Hooks lessonHooks;
    lessonHooks.opening = [this] {
        RuvelAudio::playVoice("sfx/sholat_gerakan");
        later(kFirstMovementDelay, [this] { sGerakan(); });
    };
    // kMode is left out of the list on purpose of the layout: this scene has a single exit, to the
    // menu, which Back serves.
    return build(kContent,
                 {{kBack, bind(&Scene13TataCaraShalat2::ButtonBackCallback)},
                  {kNext, bind(&Scene13TataCaraShalat2::ButtonNextCallback)},
                  {kPrevious, bind(&Scene13TataCaraShalat2::ButtonPreviousCallback)}},
                 std::move(lessonHooks));
}

// The name is the table's page pattern with 1 filled in. It suits the page shown because
// Scene13TataCaraShalat0 sets CustomVar::page to 1 before this scene is opened.
void Scene13TataCaraShalat2::sGerakan() { RuvelAudio::playVoice("sfx/sholat1"); }

void Scene13TataCaraShalat2::ButtonBackCallback(Ref*) { leave(kToMenu); }

void Scene13TataCaraShalat2::ButtonNextCallback(Ref*) { next(); }

void Scene13TataCaraShalat2::ButtonPreviousCallback(Ref*) { previous(); }
