/*
 * Shows the 20 numerals one per page, with one number choosing both picture and sound.
 */
#include "lessons/Scene5AngkaArab2.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene5AngkaArab1.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// The pictures stand at y 396, which is 384 plus 12. The sound pattern equals the one on the
// panel's exit to these pages, so a renamed sound has to be changed in both tables.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene5AngkaArab2",
              .title = {"TitleAngkaArab.png", {512.f, 720.f}},
              .exits = {{Scene5AngkaArab2::kToExplore, &Scene5AngkaArab1::scene}}},
    .pages = Scene5AngkaArab2::kPages,
    .arrays = {{"Angka%d.png", {512.f, 396.f}}},
    .pageSound = LessonScene::effect("sfx/angka%d"),
};

}  // namespace

Scene* Scene5AngkaArab2::scene() { return ScreenScene::create<Scene5AngkaArab2>(); }

// All four handlers are members bound to this object.
bool Scene5AngkaArab2::init() {
    return build(kContent, {{kBack, bind(&Scene5AngkaArab2::ButtonBackCallback)},
                            {kMode, bind(&Scene5AngkaArab2::ButtonModeCallback)},
                            {kNext, bind(&Scene5AngkaArab2::ButtonNextCallback)},
                            {kPrevious, bind(&Scene5AngkaArab2::ButtonPreviousCallback)}});
}

// Leads to the numeral panel, as Mode does; the map is reached from there.
void Scene5AngkaArab2::ButtonBackCallback(Ref*) { leave(kToExplore); }

void Scene5AngkaArab2::ButtonModeCallback(Ref*) { leave(kToExplore); }

// Changes the page without leaving the scene.
void Scene5AngkaArab2::ButtonNextCallback(Ref*) { next(); }

void Scene5AngkaArab2::ButtonPreviousCallback(Ref*) { previous(); }
