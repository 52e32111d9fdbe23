/*
 * Shows the six pillars of faith in a grid and asks the child to choose one. The table places the
 * pictures and names the exits to the map and to the pages of Scene2RukunIman2. The opening hook
 * queues sQuest, and Back and Mode leave by those two exits.
 */
#include "lessons/Scene2RukunIman1.h"

#include <utility>

#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "lessons/Scene2RukunIman2.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

constexpr float kQuestDelay = 1.78f;

// The pictures are listed row by row, 1 to 3 above and 4 to 6 below. Columns stand 161 apart (358,
// 519, 680) and rows 170 apart (455, 285), so a moved picture should keep to these steps.
const LessonExploreScene::Content kContent{
    .lesson = {.name = "Scene2RukunIman1",
              .title = {"TitleRukunIman.png", {512.f, 720.f}},
              .exits = {{Scene2RukunIman1::kToMap}, {Scene2RukunIman1::kToPages, &Scene2RukunIman2::scene}}},
    .items = {{"RukunImanNomor1.png", {358.f, 455.f}},
              {"RukunImanNomor2.png", {519.f, 455.f}},
              {"RukunImanNomor3.png", {680.f, 455.f}},
              {"RukunImanNomor4.png", {358.f, 285.f}},
              {"RukunImanNomor5.png", {519.f, 285.f}},
              {"RukunImanNomor6.png", {680.f, 285.f}}},
};

}  // namespace

Scene* Scene2RukunIman1::scene() { return ScreenScene::create<Scene2RukunIman1>(); }

bool Scene2RukunIman1::init() {
    Hooks lessonHooks;
    // The outer function runs at the opening, the inner one when the delay is over; both work on
    // this scene.
    lessonHooks.opening = [this] { later(kQuestDelay, [this] { sQuest(); }); };
    return build(kContent,
                 {{kBack, bind(&Scene2RukunIman1::ButtonBackCallback)},
                  {kMode, bind(&Scene2RukunIman1::ButtonModeCallback)}},
                 std::move(lessonHooks));
}

void Scene2RukunIman1::ButtonBackCallback(Ref*) { leave(kToMap); }

void Scene2RukunIman1::ButtonModeCallback(Ref*) { leave(kToPages); }

void Scene2RukunIman1::sQuest() {
    // Clears the effects first, so the question isn't spoken over them.
    RuvelAudio::stopAllEffects();
    RuvelAudio::playVoice("sfx/iman_quest");
}
