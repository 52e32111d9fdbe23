/*
 * Supplies the table and button callbacks for the twelve-month panel; the explore kind does the
 * building and touch handling. Each callback only names a target, and the matching entry in exits
 * decides where the closing leads. The entry for the pages also carries a sound, whose number is
 * the current CustomVar::page, so month 3 leaves with sfx/bulan3.
 */
#include "lessons/Scene10BulandalamIslam1.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene10BulandalamIslam2.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

constexpr float kScale = 0.3f;

// Three rows of four, left to right and top to bottom.
const LessonExploreScene::Content kContent{
        .lesson = {.name = "Scene10BulandalamIslam1",
                  .title = {"TitleBulanDalamIslam.png", {512.f, 720.f}},
                  .exits = {{Scene10BulandalamIslam1::kToMap},
                            {Scene10BulandalamIslam1::kToPages, &Scene10BulandalamIslam2::scene,
                             LessonScene::effect("sfx/bulan%d")}},
                  .closingDelay = Scene10BulandalamIslam1::kClosingDelay},
        .items = {{"Bulan01.png", {274.f, 490.f}, kScale}, {"Bulan02.png", {433.f, 490.f}, kScale},
                  {"Bulan03.png", {592.f, 490.f}, kScale}, {"Bulan04.png", {751.f, 490.f}, kScale},
                  {"Bulan05.png", {274.f, 384.f}, kScale}, {"Bulan06.png", {433.f, 384.f}, kScale},
                  {"Bulan07.png", {592.f, 384.f}, kScale}, {"Bulan08.png", {751.f, 384.f}, kScale},
                  {"Bulan09.png", {274.f, 277.f}, kScale}, {"Bulan010.png", {433.f, 277.f}, kScale},
                  {"Bulan011.png", {592.f, 277.f}, kScale}, {"Bulan012.png", {751.f, 277.f}, kScale}},
        .pulse = {0.2f, 0.4f, 0.2f, 0.4f, kScale},
};

}  // namespace

Scene* Scene10BulandalamIslam1::scene() { return ScreenScene::create<Scene10BulandalamIslam1>(); }

bool Scene10BulandalamIslam1::init() {
    return build(kContent, {{kBack, bind(&Scene10BulandalamIslam1::ButtonBackCallback)},
                            {kMode, bind(&Scene10BulandalamIslam1::ButtonModeCallback)}});
}

void Scene10BulandalamIslam1::ButtonBackCallback(Ref*) { leave(kToMap); }

// Picks no month itself: the leaving sound follows whatever number CustomVar::page holds by then.
void Scene10BulandalamIslam1::ButtonModeCallback(Ref*) { leave(kToPages); }
