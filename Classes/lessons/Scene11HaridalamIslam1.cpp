/*
 * Supplies the table and callbacks for the seven-day panel. Item number and day number differ
 * here, and the numbers list, copied from dayOrder, translates between them: item 1 is day 7 and
 * leaves with sfx/hari7, item 2 is day 1. The items must therefore stay in dayOrder's order, or a
 * picture would get another day's sound.
 */
#include "lessons/Scene11HaridalamIslam1.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene11HaridalamIslam2.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// Also the last pulse step, so a bounced day settles back at its resting size.
constexpr float kScale = 0.35f;
using Days = Scene11HaridalamIslam1;

// Day 7 alone on top, then two rows of three running from right to left.
const LessonExploreScene::Content kContent{
    .lesson = {.name = "Scene11HaridalamIslam1",
              .title = {"TitleHariDalamIslam.png", {512.f, 720.f}},
              .exits = {{Days::kToMap}, {Days::kToPages, &Scene11HaridalamIslam2::scene, LessonScene::effect("sfx/hari%d")}},
              .numbers = {Days::dayOrder.begin(), Days::dayOrder.end()}},
    .items = {{"Hari7.png", {512.f, 510.f}, kScale},
              {"Hari1.png", {704.f, 384.f}, kScale},
              {"Hari2.png", {512.f, 384.f}, kScale},
              {"Hari3.png", {320.f, 384.f}, kScale},
              {"Hari4.png", {704.f, 260.f}, kScale},
              {"Hari5.png", {512.f, 260.f}, kScale},
              {"Hari6.png", {320.f, 260.f}, kScale}},
    // Hari5, Hari4, Hari7, Hari3, Hari6, Hari2, Hari1.
    .addOrder = {6, 5, 1, 4, 7, 3, 2},
    .pulse = {0.25f, 0.45f, 0.25f, 0.45f, kScale},
};

}  // namespace

Scene* Scene11HaridalamIslam1::scene() { return ScreenScene::create<Scene11HaridalamIslam1>(); }

bool Scene11HaridalamIslam1::init() {
    return build(kContent, {{kBack, bind(&Scene11HaridalamIslam1::ButtonBackCallback)},
                            {kMode, bind(&Scene11HaridalamIslam1::ButtonModeCallback)}});
}

// The exit for kToMap names no scene, which is what sends it to the topic map.
void Scene11HaridalamIslam1::ButtonBackCallback(Ref*) { leave(kToMap); }

void Scene11HaridalamIslam1::ButtonModeCallback(Ref*) { leave(kToPages); }
