/*
 * Supplies the table for a menu of three headings, each a way into its own scene, plus Back to the
 * topic map.
 */
#include "lessons/Scene12TataCaraWudhu0.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene12TataCaraWudhu1.h"
#include "lessons/Scene12TataCaraWudhu2a.h"
#include "lessons/Scene12TataCaraWudhu3.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// An exit is matched by its target value. A new destination needs its own Target value and an
// entry here, with the scene function given unless it leads to the map.
const LessonMenuScene::Content kContent{
    .lesson = {.name = "Scene12TataCaraWudhu0",
               .title = {"TitleTataCaraWudhu.png", {512.f, 720.f}},
               .exits = {{Scene12TataCaraWudhu0::kToMap},
                         {Scene12TataCaraWudhu0::kToIntention, &Scene12TataCaraWudhu1::scene},
                         {Scene12TataCaraWudhu0::kToMovements, &Scene12TataCaraWudhu2a::scene},
                         {Scene12TataCaraWudhu0::kToPrayer, &Scene12TataCaraWudhu3::scene}}},
    .items = {{"NiatWudhu.png", {512.f, 480.f}},
              {"GerakanWudhu.png", {512.f, 384.f}},
              {"DoaSetelahWudhu.png", {512.f, 290.f}}},
};

}  // namespace

Scene* Scene12TataCaraWudhu0::scene() { return ScreenScene::create<Scene12TataCaraWudhu0>(); }

bool Scene12TataCaraWudhu0::init() {
    // Only Back is bound as a button; the three headings come from the items table.
    return build(kContent, {{kBack, bind(&Scene12TataCaraWudhu0::ButtonBackCallback)}});
}

void Scene12TataCaraWudhu0::ButtonBackCallback(Ref*) { leave(kToMap); }
