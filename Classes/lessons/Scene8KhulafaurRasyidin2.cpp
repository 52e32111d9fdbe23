/*
 * Shows one caliph per page as a portrait with a text picture below it. The two picture arrays are
 * parallel: entry 2 of each belongs to the second caliph, and so does sfx/khulafaur2. File names
 * are written out because they hold no number that a pattern could fill in. Index 1 in touchArrays
 * and pulseArrays means the portraits, so reordering the arrays requires changing those indexes
 * too.
 */
#include "lessons/Scene8KhulafaurRasyidin2.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene8KhulafaurRasyidin1.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// Text pictures first, then the portraits, which take the taps. The nearest pair of sea
// strips goes in the other way round.
const LessonPageScene::Content kContent{
    .lesson = {.name = "Scene8KhulafaurRasyidin2",
              .title = {"TitleKhulafaurRasyidin.png", {512.f, 720.f}},
              .exits = {{Scene8KhulafaurRasyidin2::kToExplore, &Scene8KhulafaurRasyidin1::scene}},
              .seaStrips = {1, 0, 2, 3, 4, 5}},
    .pages = Scene8KhulafaurRasyidin2::kPages,
    .arrays = {{"TextAbuBakarAshShiddiq.png",
                {512.f, 322.f},
                1.f,
                {"TextAbuBakarAshShiddiq.png", "TextUmarBinKhattab.png", "TextUtsmanbinAffan.png",
                 "TextAliBinThalib.png"}},
               {"AbuBakarAshShiddiq.png",
                {512.f, 520.f},
                1.f,
                {"AbuBakarAshShiddiq.png", "UmarBinKhattab.png", "UtsmanBinAffan.png", "AliBinThalib.png"}}},
    .touchArrays = {1},
    .pulseArrays = {1},
    .pageSound = LessonScene::effect("sfx/khulafaur%d"),
};

}  // namespace

Scene* Scene8KhulafaurRasyidin2::scene() { return ScreenScene::create<Scene8KhulafaurRasyidin2>(); }

// A new caliph needs a name in both arrays, a numbered sound and a higher kPages before this
// builds a complete set.
bool Scene8KhulafaurRasyidin2::init() {
    return build(kContent, {{kBack, bind(&Scene8KhulafaurRasyidin2::ButtonBackCallback)},
                            {kMode, bind(&Scene8KhulafaurRasyidin2::ButtonModeCallback)},
                            {kNext, bind(&Scene8KhulafaurRasyidin2::ButtonNextCallback)},
                            {kPrevious, bind(&Scene8KhulafaurRasyidin2::ButtonPreviousCallback)}});
}

// Shares its exit with Mode, so both lead to the portrait column.
void Scene8KhulafaurRasyidin2::ButtonBackCallback(Ref*) { leave(kToExplore); }

void Scene8KhulafaurRasyidin2::ButtonModeCallback(Ref*) { leave(kToExplore); }

// Paging forward and back uses the inherited calls and touches no exit.
void Scene8KhulafaurRasyidin2::ButtonNextCallback(Ref*) { next(); }

void Scene8KhulafaurRasyidin2::ButtonPreviousCallback(Ref*) { previous(); }
