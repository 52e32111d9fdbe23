/*
 * Shows the five pillars in a row and asks the child to choose one. The table holds the pictures
 * and the exits to the map and to the pages of Scene1RukunIslam2, which comes back here by the
 * address of scene(). init supplies an opening hook that queues the question, and the buttons
 * leave by the same exits.
 */
#include "lessons/Scene1RukunIslam1.h"

#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "lessons/Scene1RukunIslam2.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

constexpr float kQuestDelay = 1.83f;

// The row stands one below the panel's centre, 125 apart.
const LessonExploreScene::Content kContent{
    .lesson = {.name = "Scene1RukunIslam1",
              .title = {"TitleRukunIslam.png", {512.f, 725.f}},
              .exits = {{Scene1RukunIslam1::kToMap}, {Scene1RukunIslam1::kToPages, &Scene1RukunIslam2::scene}}},
    .items = {{"RukunIslamNomor1.png", {264.f, 383.f}},
              {"RukunIslamNomor2.png", {389.f, 383.f}},
              {"RukunIslamNomor3.png", {514.f, 383.f}},
              {"RukunIslamNomor4.png", {639.f, 383.f}},
              {"RukunIslamNomor5.png", {764.f, 383.f}}},
};

}  // namespace

Scene* Scene1RukunIslam1::scene() { return ScreenScene::create<Scene1RukunIslam1>(); }

bool Scene1RukunIslam1::init() {
    Hooks lessonHooks;
    // The hook only queues; the sound itself starts in sQuest, so the scene is already open when
    // the question comes.
    lessonHooks.opening = [this] {
        later(kQuestDelay, [this] { sQuest(); });
    };
    return build(kContent,
                 {{kBack, bind(&Scene1RukunIslam1::ButtonBackCallback)},
                  {kMode, bind(&Scene1RukunIslam1::ButtonModeCallback)}},
                 std::move(lessonHooks));
}

void Scene1RukunIslam1::ButtonBackCallback(Ref*) { leave(kToMap); }

// Goes to the pages without a pillar being tapped.
void Scene1RukunIslam1::ButtonModeCallback(Ref*) { leave(kToPages); }

void Scene1RukunIslam1::sQuest() {
    // Comes before the voice so that no effect still sounding covers the question.
    RuvelAudio::stopAllEffects();
    RuvelAudio::playVoice("sfx/rukun_quest");
}
