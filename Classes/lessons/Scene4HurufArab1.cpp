/*
 * Lays out 28 letter pictures in four rows of seven and leads on to the map or to the letter
 * pages. Items are listed by letter number, which runs from right to left, while addOrder lists
 * the same numbers from left to right. In the first row it starts with 7 at x 252 and ends with 1
 * at x 774; the second row runs from 14 to 8. Both lists must cover the same numbers, so a change
 * to one needs the matching change in the other.
 */
#include "lessons/Scene4HurufArab1.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene4HurufArab2.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// Numbered right to left and top to bottom, added row by row from left to right.
const LessonExploreScene::Content kContent{
    .lesson = {.name = "Scene4HurufArab1",
              .title = {"TitleHurufArab.png", {512.f, 720.f}},
              .exits = {{Scene4HurufArab1::kToMap},
                        {Scene4HurufArab1::kToPages, &Scene4HurufArab2::scene, LessonScene::effect("sfx/hijaiyah%d")}}},
    .items = {{"HurufArab1.png", {774.f, 518.f}, 0.25f},
              {"HurufArab2.png", {687.f, 518.f}, 0.25f},
              {"HurufArab3.png", {600.f, 518.f}, 0.25f},
              {"HurufArab4.png", {513.f, 518.f}, 0.25f},
              {"HurufArab5.png", {426.f, 518.f}, 0.25f},
              {"HurufArab6.png", {339.f, 518.f}, 0.25f},
              {"HurufArab7.png", {252.f, 518.f}, 0.25f},
              {"HurufArab8.png", {774.f, 426.f}, 0.25f},
              {"HurufArab9.png", {687.f, 426.f}, 0.25f},
              {"HurufArab10.png", {600.f, 426.f}, 0.25f},
              {"HurufArab11.png", {513.f, 426.f}, 0.25f},
              {"HurufArab12.png", {426.f, 426.f}, 0.25f},
              {"HurufArab13.png", {339.f, 426.f}, 0.25f},
              {"HurufArab14.png", {252.f, 426.f}, 0.25f},
              {"HurufArab15.png", {774.f, 339.f}, 0.25f},
              {"HurufArab16.png", {687.f, 339.f}, 0.25f},
              {"HurufArab17.png", {600.f, 339.f}, 0.25f},
              {"HurufArab18.png", {513.f, 339.f}, 0.25f},
              {"HurufArab19.png", {426.f, 339.f}, 0.25f},
              {"HurufArab20.png", {339.f, 339.f}, 0.25f},
              {"HurufArab21.png", {252.f, 339.f}, 0.25f},
              {"HurufArab22.png", {774.f, 250.f}, 0.25f},
              {"HurufArab23.png", {687.f, 250.f}, 0.25f},
              {"HurufArab24.png", {600.f, 250.f}, 0.25f},
              {"HurufArab25.png", {513.f, 250.f}, 0.25f},
              {"HurufArab26.png", {426.f, 250.f}, 0.25f},
              {"HurufArab27.png", {339.f, 250.f}, 0.25f},
              {"HurufArab28.png", {252.f, 250.f}, 0.25f}},
    .addOrder = {7, 6, 5, 4, 3, 2, 1, 14, 13, 12, 11, 10, 9, 8, 21, 20, 19, 18, 17, 16, 15, 28, 27, 26, 25, 24, 23, 22},
    .pulse = {0.2f, 0.3f, 0.2f, 0.3f, 0.25f},
};

}  // namespace

// Its address is the pages scene's exit, which makes the two scenes lead back and forth without
// either holding an instance of the other.
Scene* Scene4HurufArab1::scene() { return ScreenScene::create<Scene4HurufArab1>(); }

// Only Back and Mode are passed here; the letters themselves come from the items in the table.
bool Scene4HurufArab1::init() {
    return build(kContent, {{kBack, bind(&Scene4HurufArab1::ButtonBackCallback)},
                            {kMode, bind(&Scene4HurufArab1::ButtonModeCallback)}});
}

// Leaves by the exit that has neither a scene function nor a sound.
void Scene4HurufArab1::ButtonBackCallback(Ref*) { leave(kToMap); }

// This exit carries the sfx/hijaiyah%d effect, the same pattern the pages scene uses as its
// pageSound, so the two strings have to be changed together.
void Scene4HurufArab1::ButtonModeCallback(Ref*) { leave(kToPages); }
