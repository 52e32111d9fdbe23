/*
 * Supplies the table and callbacks for the one-month-per-page scene, with the page kind doing the
 * paging. One pattern serves all pages: no numbers list is given, so page k uses k itself, and
 * page 10 gives Bulan010.png and sfx/bulan10, the same picture name the panel scene lists. Next
 * and Previous stay within the scene, while the other two buttons leave it.
 */
#include "lessons/Scene10BulandalamIslam2.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene10BulandalamIslam1.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// The month stands 12 above the panel's centre and is the page's touch area. The page
// comes in with the sound the panel scene started as it left.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene10BulandalamIslam2",
              .title = {"TitleBulanDalamIslam.png", {512.f, 720.f}},
              .exits = {{Scene10BulandalamIslam2::kToMonths, &Scene10BulandalamIslam1::scene}},
              .buttonsSlide = false},
    .pages = Scene10BulandalamIslam2::kPages,
    .arrays = {{"Bulan0%d.png", {512.f, 396.f}}},
    .pageSound = LessonScene::effect("sfx/bulan%d"),
};

}  // namespace

Scene* Scene10BulandalamIslam2::scene() { return ScreenScene::create<Scene10BulandalamIslam2>(); }

bool Scene10BulandalamIslam2::init() {
    return build(kContent, {{kBack, bind(&Scene10BulandalamIslam2::ButtonBackCallback)},
                            {kMode, bind(&Scene10BulandalamIslam2::ButtonModeCallback)},
                            {kNext, bind(&Scene10BulandalamIslam2::ButtonNextCallback)},
                            {kPrevious, bind(&Scene10BulandalamIslam2::ButtonPreviousCallback)}});
}

// Back and Mode share one target, so both return to the panel of months, never straight to the
// topic map.
void Scene10BulandalamIslam2::ButtonBackCallback(Ref*) { leave(kToMonths); }

void Scene10BulandalamIslam2::ButtonModeCallback(Ref*) { leave(kToMonths); }

void Scene10BulandalamIslam2::ButtonNextCallback(Ref*) { next(); }

void Scene10BulandalamIslam2::ButtonPreviousCallback(Ref*) { previous(); }
