/*
 * Lays out 25 portraits in five rows of five and offers three ways out: the map, the portrait
 * pages and the scene of the five prophets. The table describes the exits and pictures, init adds
 * the buttons, and each handler leaves by one exit. Since numbering runs from left to right here,
 * the items already stand in reading order and no addOrder is given.
 */
#include "lessons/Scene6Nabi1.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene6Nabi2.h"
#include "lessons/Scene7NabiUlulAzmi.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// Numbered left to right and top to bottom.
const LessonExploreScene::Content kContent{
    .lesson = {.name = "Scene6Nabi1",
              .title = {"TitleNabiDanRasul.png", {512.f, 720.f}},
              .exits = {{Scene6Nabi1::kToMap},
                        {Scene6Nabi1::kToPages, &Scene6Nabi2::scene, LessonScene::voice("sfx/nabi%d")},
                        {Scene6Nabi1::kToFirmResolve, &Scene7NabiUlulAzmi::scene}}},
    .items = {{"Nabi1.png", {340.f, 547.f}, 0.18f},
              {"Nabi2.png", {426.f, 547.f}, 0.18f},
              {"Nabi3.png", {512.f, 547.f}, 0.18f},
              {"Nabi4.png", {598.f, 547.f}, 0.18f},
              {"Nabi5.png", {684.f, 547.f}, 0.18f},
              {"Nabi6.png", {340.f, 464.f}, 0.18f},
              {"Nabi7.png", {426.f, 464.f}, 0.18f},
              {"Nabi8.png", {512.f, 464.f}, 0.18f},
              {"Nabi9.png", {598.f, 464.f}, 0.18f},
              {"Nabi10.png", {684.f, 464.f}, 0.18f},
              {"Nabi11.png", {340.f, 384.f}, 0.18f},
              {"Nabi12.png", {426.f, 384.f}, 0.18f},
              {"Nabi13.png", {512.f, 384.f}, 0.18f},
              {"Nabi14.png", {598.f, 384.f}, 0.18f},
              {"Nabi15.png", {684.f, 384.f}, 0.18f},
              {"Nabi16.png", {340.f, 304.f}, 0.18f},
              {"Nabi17.png", {426.f, 304.f}, 0.18f},
              {"Nabi18.png", {512.f, 304.f}, 0.18f},
              {"Nabi19.png", {598.f, 304.f}, 0.18f},
              {"Nabi20.png", {684.f, 304.f}, 0.18f},
              {"Nabi21.png", {340.f, 224.f}, 0.18f},
              {"Nabi22.png", {426.f, 224.f}, 0.18f},
              {"Nabi23.png", {512.f, 224.f}, 0.18f},
              {"Nabi24.png", {598.f, 224.f}, 0.18f},
              {"Nabi25.png", {684.f, 224.f}, 0.18f}},
    .pulse = {0.16f, 0.2f, 0.16f, 0.2f, 0.18f},
};

}  // namespace

// The portrait pages and the scene of the five prophets both name this function as their exit, so
// a changed signature affects both.
Scene* Scene6Nabi1::scene() { return ScreenScene::create<Scene6Nabi1>(); }

// Centred under the middle column at x 512 and 62 below the last row, which stands at y 224. The
// spec holds only role, pictures and place; its handler is paired with it in init.
const LessonScene::ButtonSpec Scene6Nabi1::kUlulAzmi = {Role::Other, "ButtonUlulAzmi1.png", "ButtonUlulAzmi2.png",
                                                          {512.f, 162.f}, From::Frame};

// On failure this returns before buttons is read, and buttonUlulAzmi keeps its null value.
bool Scene6Nabi1::init() {
    if (!build(kContent, {{kBack, bind(&Scene6Nabi1::ButtonBackCallback)},
                          {kMode, bind(&Scene6Nabi1::ButtonModeCallback)},
                          {kUlulAzmi, bind(&Scene6Nabi1::ButtonUlulAzmiCallback)}}))
        return false;
    // Relies on kUlulAzmi being the last spec passed to build. A button added after it in that
    // list would end up in this pointer instead.
    buttonUlulAzmi = buttons.back();
    return true;
}

void Scene6Nabi1::ButtonBackCallback(Ref*) { leave(kToMap); }

// The voice for the chosen portrait is attached to this exit, not started here.
void Scene6Nabi1::ButtonModeCallback(Ref*) { leave(kToPages); }

// This exit has no sound in the table, because the scene it opens has an opening voice of its own.
void Scene6Nabi1::ButtonUlulAzmiCallback(Ref*) { leave(kToFirmResolve); }
