#include "lessons/Scene1RukunIslam2.h"

#include <algorithm>

#include "core/CustomVar.h"
#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "lessons/Scene1RukunIslam1.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// Runs from the start of the pillar's voice, not from its end.
constexpr float kAddDelay = 3.75f;

// The pillar picture is the page's touch area, and checkPage reads it.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene1RukunIslam2",
              .title = {"TitleRukunIslam.png", {512.f, 725.f}},
              .exits = {{Scene1RukunIslam2::kToPillars, &Scene1RukunIslam1::scene}}},
    .pages = Scene1RukunIslam2::kPages,
    .arrays = {{"RukunIslam%d.png", {512.f, 384.f}}},
    .checkArray = 0,
    .pageSound = LessonScene::voice("sfx/rukun%d"),
    .openingSound = true,
};

}  // namespace

Scene* Scene1RukunIslam2::scene() { return ScreenScene::create<Scene1RukunIslam2>(); }

bool Scene1RukunIslam2::init() {
    Hooks lessonHooks;
    // The hook's argument is ignored and CustomVar::page decides, so a wrong count there would put
    // the explanation after another pillar. It is queued again whenever the sound of page 1
    // starts.
    lessonHooks.pageSoundStarted = [this](int) {
        if (CustomVar::page == 1)
            later(kAddDelay, [this] { sRukunAdd(); });
    };
    return build(kContent,
                 {{kNext, bind(&Scene1RukunIslam2::ButtonNextCallback)},
                  {kPrevious, bind(&Scene1RukunIslam2::ButtonPreviousCallback)},
                  {kBack, bind(&Scene1RukunIslam2::ButtonBackCallback)},
                  {kMode, bind(&Scene1RukunIslam2::ButtonModeCallback)}},
                 std::move(lessonHooks));
}

// Next, Previous and every tap first drop a page sound still waiting and the first
// page's explanation; Next and Previous even while frozen.
bool Scene1RukunIslam2::onTouchBegan(Touch* touch, Event* event) {
    if (frozen) return false;
    // A touch in a frame another input has acted in does nothing at all.
    if (!ScreenScene::inputFrameFree()) return true;
    stopAllActions();
    return LessonPageScene::onTouchBegan(touch, event);
}

void Scene1RukunIslam2::ButtonNextCallback(Ref*) {
    // Has to come before next(), or it would also drop what next() queues for the new page.
    stopAllActions();
    // The count changes only if next() reports a move. The limit keeps it in range: from 4 it
    // becomes 5, and from 5 it stays min(6, 5) = 5.
    if (next()) CustomVar::page = std::min(CustomVar::page + 1, kPages);
}

void Scene1RukunIslam2::ButtonPreviousCallback(Ref*) {
    stopAllActions();
    // The lower end works the same way: from 2 the page becomes 1, and from 1 it stays max(0, 1) =
    // 1.
    if (previous()) CustomVar::page = std::max(CustomVar::page - 1, 1);
}

void Scene1RukunIslam2::ButtonBackCallback(Ref*) { leave(kToPillars); }

void Scene1RukunIslam2::ButtonModeCallback(Ref*) { leave(kToPillars); }

void Scene1RukunIslam2::sRukunAdd() {
    // Cuts off effects still sounding, so the explanation doesn't overlap them.
    RuvelAudio::stopAllEffects();
    RuvelAudio::playEffect("sfx/rukun1_add", false);
}
