/*
 * Shows one angel picture per page, driven by a constant table that init passes to the inherited
 * build with four button handlers. One number selects both picture and voice, so page 3 pairs
 * Malaikat3.png with sfx/malaikat3. The panel's exit to these pages carries no sound, which is why
 * openingSound is set here.
 */
#include "lessons/Scene3MalaikatdanTugasnya2.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene3MalaikatdanTugasnya1.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// The angel is the page's touch area, and checkPage reads it.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene3MalaikatdanTugasnya2",
              .title = {"TitleMalaikatDanTugasnya.png", {512.f, 720.f}},
              .exits = {{Scene3MalaikatdanTugasnya2::kToExplore, &Scene3MalaikatdanTugasnya1::scene}}},
    .pages = Scene3MalaikatdanTugasnya2::kPages,
    .arrays = {{"Malaikat%d.png", {512.f, 384.f}}},
    .checkArray = 0,
    .pageSound = LessonScene::voice("sfx/malaikat%d"),
    .openingSound = true,
};

}  // namespace

Scene* Scene3MalaikatdanTugasnya2::scene() { return ScreenScene::create<Scene3MalaikatdanTugasnya2>(); }

bool Scene3MalaikatdanTugasnya2::init() {
    // Each button spec is paired with its own handler, so swapping two handlers would swap what
    // the buttons do.
    return build(kContent, {{kBack, bind(&Scene3MalaikatdanTugasnya2::ButtonBackCallback)},
                            {kMode, bind(&Scene3MalaikatdanTugasnya2::ButtonModeCallback)},
                            {kNext, bind(&Scene3MalaikatdanTugasnya2::ButtonNextCallback)},
                            {kPrevious, bind(&Scene3MalaikatdanTugasnya2::ButtonPreviousCallback)}});
}

// Back returns to the panel, not to the map: kToExplore is the sole exit in the table.
void Scene3MalaikatdanTugasnya2::ButtonBackCallback(Ref*) { leave(kToExplore); }

void Scene3MalaikatdanTugasnya2::ButtonModeCallback(Ref*) { leave(kToExplore); }

// Turning a page stays inside this scene, so no exit is involved.
void Scene3MalaikatdanTugasnya2::ButtonNextCallback(Ref*) { next(); }

void Scene3MalaikatdanTugasnya2::ButtonPreviousCallback(Ref*) { previous(); }
