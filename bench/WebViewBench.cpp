// What a web view costs the frame loop while it is open: one frame of a scene holding a
// web view nested a few layers deep (its rectangle and visibility worked out and handed to
// the page engine every frame), against the same scene without it.

#include <benchmark/benchmark.h>

#include "app/Director.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "support/Harness.h"
#include "ui/ScriptedWebView.h"
#include "ui/WebView.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;

void runFrames(benchmark::State& state, bool withView) {
    testsupport::Harness harness;
    ScriptedWebView::install();
    Scene* scene = Scene::create();
    Node* parent = scene;
    for (int depth = 0; depth < 4; ++depth) {
        Layer* layer = Layer::create();
        layer->setPosition(10.f, 5.f);
        parent->addChild(layer);
        parent = layer;
    }
    if (withView) {
        WebView* view = WebView::create();
        view->setPosition(683.f, 321.5f);
        view->setContentSize(Size(1366.f, 643.f));
        parent->addChild(view);
    }
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop(kDt);
    for (auto _ : state) Director::getInstance()->mainLoop(kDt);
    Director::destroyInstance();
    ScriptedWebView::uninstall();
}

void BM_FrameWithoutWebView(benchmark::State& state) { runFrames(state, false); }
void BM_FrameWithWebView(benchmark::State& state) { runFrames(state, true); }

}  // namespace

BENCHMARK(BM_FrameWithoutWebView);
BENCHMARK(BM_FrameWithWebView);
