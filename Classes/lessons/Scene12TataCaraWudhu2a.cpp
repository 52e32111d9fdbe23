/*
 * Lays out the ten movements of ablution as a grid of half-size pictures and sends the child on to
 * their pages. The table holds the places, the bounce and two exits, of which the one to the pages
 * also carries the movement's voice. This scene and Scene12TataCaraWudhu2b name each other as
 * exits by the address of scene(), so building one doesn't create the other. init adds the
 * narration that opens the grid and binds the two buttons.
 */
#include "lessons/Scene12TataCaraWudhu2a.h"

#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "lessons/Scene12TataCaraWudhu0.h"
#include "lessons/Scene12TataCaraWudhu2b.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// The bounce in the table ends on a 0.5 written by hand. Change both together, or a tapped picture
// stays at another size than its neighbours.
constexpr float kScale = 0.5f;

// Two rows of five, 115 apart; the middle column stands at 513. A tapped movement is
// spoken as the scene leaves for its page.
const LessonExploreScene::Content kContent{
    .lesson = {.name = "Scene12TataCaraWudhu2a",
               .title = {"TitleTataCaraWudhu.png", {512.f, 720.f}},
               .exits = {{Scene12TataCaraWudhu2a::kToMenu, &Scene12TataCaraWudhu0::scene},
                         {Scene12TataCaraWudhu2a::kToPages, &Scene12TataCaraWudhu2b::scene,
                          LessonScene::voice("sfx/wudhu%d")}}},
    .items = {{"GerakanWudhu1.png", {283.f, 480.f}, kScale},  {"GerakanWudhu2.png", {398.f, 480.f}, kScale},
              {"GerakanWudhu3.png", {513.f, 480.f}, kScale},  {"GerakanWudhu4.png", {628.f, 480.f}, kScale},
              {"GerakanWudhu5.png", {743.f, 480.f}, kScale},  {"GerakanWudhu6.png", {283.f, 287.f}, kScale},
              {"GerakanWudhu7.png", {398.f, 287.f}, kScale},  {"GerakanWudhu8.png", {513.f, 287.f}, kScale},
              {"GerakanWudhu9.png", {628.f, 287.f}, kScale},  {"GerakanWudhu10.png", {743.f, 287.f}, kScale}},
    // Four steps, 0.6 s, ending on the items' own scale.
    .pulse = {0.4f, 0.6f, 0.4f, 0.5f},
};

}  // namespace

Scene* Scene12TataCaraWudhu2a::scene() { return ScreenScene::create<Scene12TataCaraWudhu2a>(); }

bool Scene12TataCaraWudhu2a::init() {
    Hooks lessonHooks;
    // The narration starts at once and nothing is queued, so this hook needs no access to the
    // scene.
    lessonHooks.opening = [] { RuvelAudio::playVoice("sfx/wudhu_gerakan"); };
    // lessonHooks is moved from here, so it must be filled before this call and not read after it.
    return build(kContent,
                 {{kBack, bind(&Scene12TataCaraWudhu2a::ButtonBackCallback)},
                  {kMode, bind(&Scene12TataCaraWudhu2a::ButtonModeCallback)}},
                 std::move(lessonHooks));
}

void Scene12TataCaraWudhu2a::ButtonBackCallback(Ref*) { leave(kToMenu); }

// kToPages is the exit with a voice attached; kToMenu above has none.
void Scene12TataCaraWudhu2a::ButtonModeCallback(Ref*) { leave(kToPages); }
