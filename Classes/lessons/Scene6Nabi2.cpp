/*
 * Shows the 25 portraits one per page, with one number choosing both picture and voice.
 */
#include "lessons/Scene6Nabi2.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene6Nabi1.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// The voice pattern is the same as on the panel's exit to these pages, and openingSound is not set
// here, so the name is not requested twice on opening.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene6Nabi2",
              .title = {"TitleNabiDanRasul.png", {512.f, 720.f}},
              .exits = {{Scene6Nabi2::kToExplore, &Scene6Nabi1::scene}}},
    .pages = Scene6Nabi2::kPages,
    .arrays = {{"Nabi%d.png", {512.f, 384.f}}},
    .pageSound = LessonScene::voice("sfx/nabi%d"),
};

}  // namespace

Scene* Scene6Nabi2::scene() { return ScreenScene::create<Scene6Nabi2>(); }

// Takes four handlers, two for leaving and two for paging.
bool Scene6Nabi2::init() {
    return build(kContent, {{kBack, bind(&Scene6Nabi2::ButtonBackCallback)},
                            {kMode, bind(&Scene6Nabi2::ButtonModeCallback)},
                            {kNext, bind(&Scene6Nabi2::ButtonNextCallback)},
                            {kPrevious, bind(&Scene6Nabi2::ButtonPreviousCallback)}});
}

// Returns to the portrait panel, the one exit listed.
void Scene6Nabi2::ButtonBackCallback(Ref*) { leave(kToExplore); }

void Scene6Nabi2::ButtonModeCallback(Ref*) { leave(kToExplore); }

// Stays in the scene and moves on by one inherited call.
void Scene6Nabi2::ButtonNextCallback(Ref*) { next(); }

void Scene6Nabi2::ButtonPreviousCallback(Ref*) { previous(); }
