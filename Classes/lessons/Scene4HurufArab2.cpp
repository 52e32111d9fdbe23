/*
 * Shows the 28 letters one per page, with the picture and the sound both chosen by number.
 */
#include "lessons/Scene4HurufArab2.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene4HurufArab1.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// openingSound is left at its default, since the panel's exit already carries this same sound
// pattern. kPages must match the numbered files: page 28 needs HurufArab28.png.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene4HurufArab2",
              .title = {"TitleHurufArab.png", {512.f, 720.f}},
              .exits = {{Scene4HurufArab2::kToExplore, &Scene4HurufArab1::scene}}},
    .pages = Scene4HurufArab2::kPages,
    .arrays = {{"HurufArab%d.png", {512.f, 384.f}}},
    .pageSound = LessonScene::effect("sfx/hijaiyah%d"),
};

}  // namespace

Scene* Scene4HurufArab2::scene() { return ScreenScene::create<Scene4HurufArab2>(); }

// The handlers go to build along with the table, and its result becomes init's result.
bool Scene4HurufArab2::init() {
    return build(kContent, {{kBack, bind(&Scene4HurufArab2::ButtonBackCallback)},
                            {kMode, bind(&Scene4HurufArab2::ButtonModeCallback)},
                            {kNext, bind(&Scene4HurufArab2::ButtonNextCallback)},
                            {kPrevious, bind(&Scene4HurufArab2::ButtonPreviousCallback)}});
}

// Back and Mode share one exit, so both lead to the letter panel.
void Scene4HurufArab2::ButtonBackCallback(Ref*) { leave(kToExplore); }

void Scene4HurufArab2::ButtonModeCallback(Ref*) { leave(kToExplore); }

// Paging is left to the inherited next and previous.
void Scene4HurufArab2::ButtonNextCallback(Ref*) { next(); }

void Scene4HurufArab2::ButtonPreviousCallback(Ref*) { previous(); }
