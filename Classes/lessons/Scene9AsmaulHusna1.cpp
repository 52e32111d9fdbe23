/*
 * Supplies one lesson's data and button handlers to LessonPageScene: init hands the content table,
 * four callbacks and an opening hook to build, and each callback forwards to leave, next or
 * previous.
 */
#include "lessons/Scene9AsmaulHusna1.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene9AsmaulHusna2.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// The name picture is the page's touch area; the pages ignore CustomVar::page.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene9AsmaulHusna1",
              .title = {"TitleAsmaulHusna.png", {512.f, 720.f}},
              .exits = {{Scene9AsmaulHusna1::kToMap}, {Scene9AsmaulHusna1::kToList, &Scene9AsmaulHusna2::scene}}},
    .pages = Scene9AsmaulHusna1::kPages,
    .arrays = {{"AsmaulHusna%d.png", {512.f, 384.f}}},
    .pageSound = LessonScene::effect("sfx/ah%d"),
    .start = LessonPageScene::Start::First,
};

}  // namespace

Scene* Scene9AsmaulHusna1::scene() { return ScreenScene::create<Scene9AsmaulHusna1>(); }

bool Scene9AsmaulHusna1::init() {
    Hooks lessonHooks;
    // The hook puts the first sound off by kFirstSoundDelay. sTouch gets no page number, so it
    // goes by the state at that later time, not by the page shown when the delay began.
    lessonHooks.opening = [this] {
        later(kFirstSoundDelay, [this] { sTouch(); });
    };
    return build(kContent,
                 {{kBack, bind(&Scene9AsmaulHusna1::ButtonBackCallback)},
                  {kMode, bind(&Scene9AsmaulHusna1::ButtonModeCallback)},
                  {kNext, bind(&Scene9AsmaulHusna1::ButtonNextCallback)},
                  {kPrevious, bind(&Scene9AsmaulHusna1::ButtonPreviousCallback)}},
                 std::move(lessonHooks));
}

void Scene9AsmaulHusna1::ButtonBackCallback(Ref*) { leave(kToMap); }

// kToList has to stay the value that kContent pairs with the list's scene function.
void Scene9AsmaulHusna1::ButtonModeCallback(Ref*) { leave(kToList); }

void Scene9AsmaulHusna1::ButtonNextCallback(Ref*) { next(); }

void Scene9AsmaulHusna1::ButtonPreviousCallback(Ref*) { previous(); }
