/*
 * Offers the two parts of the prayer topic as a menu and prepares the page number for the second.
 * The table pairs two of its targets with the scene() functions of the next scenes, while the map
 * target has none. Back leaves for the map.
 */
#include "lessons/Scene13TataCaraShalat0.h"

#include "core/CustomVar.h"
#include "flow/ScreenScene.h"
#include "lessons/Scene13TataCaraShalat1.h"
#include "lessons/Scene13TataCaraShalat2.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

const LessonMenuScene::Content kContent{
    .lesson = {.name = "Scene13TataCaraShalat0",
               .title = {"TitleTataCaraShalat.png", {512.f, 720.f}},
               .exits = {{Scene13TataCaraShalat0::kToMap},
                         {Scene13TataCaraShalat0::kToProcedure, &Scene13TataCaraShalat1::scene},
                         {Scene13TataCaraShalat0::kToMovements, &Scene13TataCaraShalat2::scene}}},
    .items = {{"TataCaraShalat.png", {512.f, 431.f}}, {"GerakanShalat.png", {512.f, 337.f}}},
};

}  // namespace

// Both scenes of the menu come back through this function, which creates a new menu. Its opening
// hook therefore sets the page to 1 again after a visit to the movements, wherever the child
// stopped.
Scene* Scene13TataCaraShalat0::scene() { return ScreenScene::create<Scene13TataCaraShalat0>(); }

bool Scene13TataCaraShalat0::init() {
    Hooks lessonHooks;
    // The movements open at this page.
    lessonHooks.opening = [] { CustomVar::page = 1; };
    return build(kContent, {{kBack, bind(&Scene13TataCaraShalat0::ButtonBackCallback)}}, std::move(lessonHooks));
}

void Scene13TataCaraShalat0::ButtonBackCallback(Ref*) { leave(kToMap); }
