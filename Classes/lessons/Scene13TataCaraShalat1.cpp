/*
 * Shows the procedure of prayer as one still page, a picture above its text, with a voice at the
 * opening and Back to the menu.
 */
#include "lessons/Scene13TataCaraShalat1.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene13TataCaraShalat0.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

const LessonSingleScene::Content kContent{
    .lesson = {.name = "Scene13TataCaraShalat1",
               .title = {"TitleTataCaraShalat.png", {512.f, 720.f}},
               .exits = {{Scene13TataCaraShalat1::kToMenu, &Scene13TataCaraShalat0::scene}}},
    .pictures = {{"TataCaraShalat.png", {512.f, 526.f}}, {"TextTataCaraShalat.png", {512.f, 333.f}}},
    .openingVoice = LessonScene::voice("sfx/sholat_tata_cara"),
};

}  // namespace

Scene* Scene13TataCaraShalat1::scene() { return ScreenScene::create<Scene13TataCaraShalat1>(); }

bool Scene13TataCaraShalat1::init() {
    // The opening voice stands in the table and nothing follows it, so no hooks are needed;
    // Scene12TataCaraWudhu1 needs one for its delayed prayer.
    return build(kContent, {{kBack, bind(&Scene13TataCaraShalat1::ButtonBackCallback)}});
}

void Scene13TataCaraShalat1::ButtonBackCallback(Ref*) { leave(kToMenu); }
