/*
 * Lays out 20 numeral pictures in four rows of five, 96 apart across, and leads on to the map or
 * to the numeral pages. The items follow the numerals from right to left, and addOrder reverses
 * each row: 5 at x 321 comes first and 1 at x 705 fifth, then 10 down to 6. A numeral added to one
 * list needs its place in the other.
 */
#include "lessons/Scene5AngkaArab1.h"

#include "flow/ScreenScene.h"
#include "lessons/Scene5AngkaArab2.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// Numbered right to left and top to bottom, added row by row from left to right.
const LessonExploreScene::Content kContent{
    .lesson = {.name = "Scene5AngkaArab1",
              .title = {"TitleAngkaArab.png", {512.f, 720.f}},
              .exits = {{Scene5AngkaArab1::kToMap},
                        {Scene5AngkaArab1::kToPages, &Scene5AngkaArab2::scene, LessonScene::effect("sfx/angka%d")}}},
    .items = {{"Angka1.png", {705.f, 514.f}, 0.25f},
              {"Angka2.png", {609.f, 514.f}, 0.25f},
              {"Angka3.png", {513.f, 514.f}, 0.25f},
              {"Angka4.png", {417.f, 514.f}, 0.25f},
              {"Angka5.png", {321.f, 514.f}, 0.25f},
              {"Angka6.png", {705.f, 427.f}, 0.25f},
              {"Angka7.png", {609.f, 427.f}, 0.25f},
              {"Angka8.png", {513.f, 427.f}, 0.25f},
              {"Angka9.png", {417.f, 427.f}, 0.25f},
              {"Angka10.png", {321.f, 427.f}, 0.25f},
              {"Angka11.png", {705.f, 342.f}, 0.25f},
              {"Angka12.png", {609.f, 342.f}, 0.25f},
              {"Angka13.png", {513.f, 342.f}, 0.25f},
              {"Angka14.png", {417.f, 342.f}, 0.25f},
              {"Angka15.png", {321.f, 342.f}, 0.25f},
              {"Angka16.png", {705.f, 255.f}, 0.25f},
              {"Angka17.png", {609.f, 255.f}, 0.25f},
              {"Angka18.png", {513.f, 255.f}, 0.25f},
              {"Angka19.png", {417.f, 255.f}, 0.25f},
              {"Angka20.png", {321.f, 255.f}, 0.25f}},
    .addOrder = {5, 4, 3, 2, 1, 10, 9, 8, 7, 6, 15, 14, 13, 12, 11, 20, 19, 18, 17, 16},
    .pulse = {0.2f, 0.3f, 0.2f, 0.3f, 0.25f},
};

}  // namespace

// Used by address in the pages scene's exit table, so its signature must keep matching that entry.
Scene* Scene5AngkaArab1::scene() { return ScreenScene::create<Scene5AngkaArab1>(); }

// Reports build's success or failure as its own.
bool Scene5AngkaArab1::init() {
    return build(kContent, {{kBack, bind(&Scene5AngkaArab1::ButtonBackCallback)},
                            {kMode, bind(&Scene5AngkaArab1::ButtonModeCallback)}});
}

// The map exit is listed without a sound, so the numeral effect belongs to the other exit alone.
void Scene5AngkaArab1::ButtonBackCallback(Ref*) { leave(kToMap); }

// The numeral sound is attached to this exit in the table, so the handler starts none itself.
void Scene5AngkaArab1::ButtonModeCallback(Ref*) { leave(kToPages); }
