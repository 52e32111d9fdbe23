/*
 * Shows the ten movements of ablution as pages made of a panel, a picture and a text. The table
 * names the files by patterns with a %d for the number, and the panel, which has none, is the same
 * picture on each page. Taps and bounces refer to the arrays by index, 0 for the panel and 2 for
 * the text, so reordering the arrays means changing those lists too. The button callbacks pass
 * straight on to the base class.
 */
#include "lessons/Scene12TataCaraWudhu2b.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene12TataCaraWudhu2a.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// The movements' page opens silently: the movements' scene spoke it as it left.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene12TataCaraWudhu2b",
               .title = {"TitleTataCaraWudhu.png", {512.f, 720.f}},
               .exits = {{Scene12TataCaraWudhu2b::kToMovements, &Scene12TataCaraWudhu2a::scene}}},
    .pages = Scene12TataCaraWudhu2b::kPages,
    .arrays = {{"PanelGerakan.png", {512.f, 230.f}},
               {"GerakanWudhu%d.png", {512.f, 433.f}},
               {"TextGerakanWudhu%d.png", {512.f, 230.f}}},
    // The text panel takes the taps; it bounces with its text.
    .touchArrays = {0},
    .pulseArrays = {0, 2},
    .pageSound = LessonScene::voice("sfx/wudhu%d"),
};

}  // namespace

Scene* Scene12TataCaraWudhu2b::scene() { return ScreenScene::create<Scene12TataCaraWudhu2b>(); }

bool Scene12TataCaraWudhu2b::init() {
    // No hooks are passed, since the opening needs no sound or timer of its own.
    return build(kContent, {{kBack, bind(&Scene12TataCaraWudhu2b::ButtonBackCallback)},
                            {kMode, bind(&Scene12TataCaraWudhu2b::ButtonModeCallback)},
                            {kNext, bind(&Scene12TataCaraWudhu2b::ButtonNextCallback)},
                            {kPrevious, bind(&Scene12TataCaraWudhu2b::ButtonPreviousCallback)}});
}

void Scene12TataCaraWudhu2b::ButtonBackCallback(Ref*) { leave(kToMovements); }

// Mode and Back share one target, because the grid of movements is the single exit of this scene.
void Scene12TataCaraWudhu2b::ButtonModeCallback(Ref*) { leave(kToMovements); }

// The result of next() is ignored, as this scene keeps no page count of its own; Scene1RukunIslam2
// does and tests it.
void Scene12TataCaraWudhu2b::ButtonNextCallback(Ref*) { next(); }

void Scene12TataCaraWudhu2b::ButtonPreviousCallback(Ref*) { previous(); }
