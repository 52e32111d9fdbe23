#include "lessons/Scene11HaridalamIslam2.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene11HaridalamIslam1.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

using Days = Scene11HaridalamIslam1;

// Page k shows day dayOrder[k - 1], 12 above the panel's centre; the day is the page's
// touch area.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene11HaridalamIslam2",
              .title = {"TitleHariDalamIslam.png", {512.f, 720.f}},
              .exits = {{Scene11HaridalamIslam2::kToDays, &Scene11HaridalamIslam1::scene,
                         LessonScene::effect(LessonScene::kTouchSound)}},
              .numbers = {Days::dayOrder.begin(), Days::dayOrder.end()}},
    .pages = Scene11HaridalamIslam2::kPages,
    .arrays = {{"Hari%d.png", {512.f, 396.f}}},
    .pageSound = LessonScene::effect("sfx/hari%d"),
};

}  // namespace

Scene* Scene11HaridalamIslam2::scene() { return ScreenScene::create<Scene11HaridalamIslam2>(); }

bool Scene11HaridalamIslam2::init() {
    return build(kContent, {{kBack, bind(&Scene11HaridalamIslam2::ButtonBackCallback)},
                            {kMode, bind(&Scene11HaridalamIslam2::ButtonModeCallback)},
                            {kNext, bind(&Scene11HaridalamIslam2::ButtonNextCallback)},
                            {kPrevious, bind(&Scene11HaridalamIslam2::ButtonPreviousCallback)}});
}

// The touch sound comes from the way out, after its stop of all effects.
void Scene11HaridalamIslam2::ButtonBackCallback(Ref*) { leave(kToDays, false); }

void Scene11HaridalamIslam2::ButtonModeCallback(Ref*) { leave(kToDays, false); }

void Scene11HaridalamIslam2::ButtonNextCallback(Ref*) { next(); }

void Scene11HaridalamIslam2::ButtonPreviousCallback(Ref*) { previous(); }
