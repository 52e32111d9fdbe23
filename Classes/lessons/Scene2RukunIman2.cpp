/*
 * Shows the six pillars of faith as pages, each a picture with a number badge, and speaks them.
 * Files and voices are named by patterns with the page number, and the callbacks pass straight on
 * to the base class.
 */
#include "lessons/Scene2RukunIman2.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene2RukunIman1.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// Index 0 is the picture and 1 the badge. Both stand in the touch and the bounce list, so they act
// as one; the badge sits 191 to the left at the same height.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene2RukunIman2",
              .title = {"TitleRukunIman.png", {512.f, 720.f}},
              .exits = {{Scene2RukunIman2::kToExplore, &Scene2RukunIman1::scene}}},
    .pages = Scene2RukunIman2::kPages,
    .arrays = {{"RukunIman%d.png", {512.f, 396.f}}, {"RukunImanNomor%d.png", {321.f, 396.f}}},
    .touchArrays = {0, 1},
    .pulseArrays = {0, 1},
    .pageSound = LessonScene::voice("sfx/iman%d"),
    .openingSound = true,
};

}  // namespace

Scene* Scene2RukunIman2::scene() { return ScreenScene::create<Scene2RukunIman2>(); }

bool Scene2RukunIman2::init() {
    // With openingSound set in the table, the first voice needs no opening hook, so none is
    // passed.
    return build(kContent, {{kBack, bind(&Scene2RukunIman2::ButtonBackCallback)},
                            {kMode, bind(&Scene2RukunIman2::ButtonModeCallback)},
                            {kNext, bind(&Scene2RukunIman2::ButtonNextCallback)},
                            {kPrevious, bind(&Scene2RukunIman2::ButtonPreviousCallback)}});
}

void Scene2RukunIman2::ButtonBackCallback(Ref*) { leave(kToExplore); }

// Both buttons return to the grid, the one exit in the table.
void Scene2RukunIman2::ButtonModeCallback(Ref*) { leave(kToExplore); }

void Scene2RukunIman2::ButtonNextCallback(Ref*) { next(); }

void Scene2RukunIman2::ButtonPreviousCallback(Ref*) { previous(); }
