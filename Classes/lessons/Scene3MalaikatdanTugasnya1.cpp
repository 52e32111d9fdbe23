/*
 * Lays out the angel panel and names the two places it can lead to. The constant table holds
 * pictures, positions and exits; init passes it to the inherited build together with the button
 * handlers, and each handler only picks the exit to leave by. This scene and the pages scene refer
 * to each other through their static scene functions.
 */
#include "lessons/Scene3MalaikatdanTugasnya1.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene3MalaikatdanTugasnya2.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// The short third row stands under the second and third columns.
const LessonExploreScene::Content kContent{
    .lesson = {.name = "Scene3MalaikatdanTugasnya1",
              .title = {"TitleMalaikatDanTugasnya.png", {512.f, 720.f}},
              .exits = {{Scene3MalaikatdanTugasnya1::kToMap},
                        {Scene3MalaikatdanTugasnya1::kToPages, &Scene3MalaikatdanTugasnya2::scene}}},
    .items = {{"Malaikat1.png", {280.f, 510.f}, 0.4f},
              {"Malaikat2.png", {435.f, 510.f}, 0.4f},
              {"Malaikat3.png", {590.f, 510.f}, 0.4f},
              {"Malaikat4.png", {745.f, 510.f}, 0.4f},
              {"Malaikat5.png", {280.f, 380.f}, 0.4f},
              {"Malaikat6.png", {435.f, 380.f}, 0.4f},
              {"Malaikat7.png", {590.f, 380.f}, 0.4f},
              {"Malaikat8.png", {745.f, 380.f}, 0.4f},
              {"Malaikat9.png", {435.f, 250.f}, 0.4f},
              {"Malaikat10.png", {590.f, 250.f}, 0.4f}},
    .pulse = {0.3f, 0.5f, 0.3f, 0.5f, 0.4f},
};

}  // namespace

// The pages scene stores this function's address as its exit, so it has to stay static and take no
// arguments.
Scene* Scene3MalaikatdanTugasnya1::scene() { return ScreenScene::create<Scene3MalaikatdanTugasnya1>(); }

// build's result is returned unchanged, so a failed build fails init.
bool Scene3MalaikatdanTugasnya1::init() {
    return build(kContent, {{kBack, bind(&Scene3MalaikatdanTugasnya1::ButtonBackCallback)},
                            {kMode, bind(&Scene3MalaikatdanTugasnya1::ButtonModeCallback)}});
}

// The kToMap entry in the table names no scene function, unlike kToPages.
void Scene3MalaikatdanTugasnya1::ButtonBackCallback(Ref*) { leave(kToMap); }

void Scene3MalaikatdanTugasnya1::ButtonModeCallback(Ref*) { leave(kToPages); }
