/*
 * Lays out four portraits in a single column and leads on to the map or to the caliph pages. The
 * items give no scale, and the table sets neither addOrder nor pulse, so the defaults of Content
 * apply. The order of the items matters: the pages scene lists its pictures in the same order, and
 * the numbered sounds follow it.
 */
#include "lessons/Scene8KhulafaurRasyidin1.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene8KhulafaurRasyidin2.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// 88 apart from top to bottom.
const LessonExploreScene::Content kContent{
    .lesson = {.name = "Scene8KhulafaurRasyidin1",
              .title = {"TitleKhulafaurRasyidin.png", {512.f, 720.f}},
              .exits = {{Scene8KhulafaurRasyidin1::kToMap},
                        {Scene8KhulafaurRasyidin1::kToPages, &Scene8KhulafaurRasyidin2::scene,
                         LessonScene::effect("sfx/khulafaur%d")}}},
    .items = {{"AbuBakarAshShiddiq.png", {512.f, 515.f}},
              {"UmarBinKhattab.png", {512.f, 427.f}},
              {"UtsmanBinAffan.png", {512.f, 339.f}},
              {"AliBinThalib.png", {512.f, 251.f}}},
};

}  // namespace

Scene* Scene8KhulafaurRasyidin1::scene() { return ScreenScene::create<Scene8KhulafaurRasyidin1>(); }

// Passes the table and both handlers to build and returns its result.
bool Scene8KhulafaurRasyidin1::init() {
    return build(kContent, {{kBack, bind(&Scene8KhulafaurRasyidin1::ButtonBackCallback)},
                            {kMode, bind(&Scene8KhulafaurRasyidin1::ButtonModeCallback)}});
}

void Scene8KhulafaurRasyidin1::ButtonBackCallback(Ref*) { leave(kToMap); }

// The numbered caliph effect is attached to this exit in the table.
void Scene8KhulafaurRasyidin1::ButtonModeCallback(Ref*) { leave(kToPages); }
