// One frame of a busy scene: 1,000 sprites each running an endless sequence of moves
// and scales, plus one touch dispatched over them, against a plain loop doing the same
// arithmetic on the same data (the floor). The ratio is reported as a counter.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "events/EventDispatcher.h"
#include "nodes/Layer.h"
#include "nodes/Scene.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "support/Harness.h"

using namespace engine;

namespace {

constexpr int kSprites = 1000;
constexpr float kDt = 1.f / 60.f;

struct BusyScene {
    testsupport::Harness harness;
    Layer* layer = nullptr;

    BusyScene() {
        harness.addPack("Bench", {{"Ball.png", 32, 32}});
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tpack/Bench.plist", "tpack/Bench.png");
        auto* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer, 0, 1);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [](Touch*, Event*) { return true; };
        listener->onTouchEnded = [](Touch*, Event*) {};
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        for (int i = 0; i < kSprites; ++i) {
            Sprite* s = Sprite::createWithSpriteFrameName("Ball.png");
            s->setPosition(static_cast<float>(i % 40) * 30.f, static_cast<float>(i / 40) * 30.f);
            layer->addChild(s);
            s->runAction(RepeatForever::create(Sequence::create(
                MoveBy::create(1.f, Vec2(50, 0)), ScaleTo::create(0.5f, 1.5f), MoveBy::create(1.f, Vec2(-50, 0)),
                ScaleTo::create(0.5f, 1.f))));
        }
        Director::getInstance()->runWithScene(scene);
        harness.frames(2);
    }

    void frame() {
        Director::getInstance()->mainLoop(kDt);
        auto* d = Director::getInstance()->getEventDispatcher();
        d->dispatchTouchBegan(0, Vec2(683, 384));
        d->dispatchTouchEnded(0, Vec2(683, 384));
    }
};

// The same per-frame arithmetic without the engine: advance each sprite's time within
// a 3 s cycle, find its step, interpolate position or scale, and test one point against
// every sprite's bounds.
struct Floor {
    struct Item {
        float x, y, scale, t, startX, startScale;
    };
    std::vector<Item> items;
    Floor() {
        for (int i = 0; i < kSprites; ++i) {
            float x = static_cast<float>(i % 40) * 30.f, y = static_cast<float>(i / 40) * 30.f;
            items.push_back({x, y, 1.f, 0.f, x, 1.f});
        }
    }
    int frame() {
        for (Item& it : items) {
            it.t = std::fmod(it.t + kDt, 3.f);
            if (it.t < 1.f) {
                it.x = it.startX + 50.f * it.t;
            } else if (it.t < 1.5f) {
                it.scale = 1.f + 0.5f * ((it.t - 1.f) / 0.5f);
            } else if (it.t < 2.5f) {
                it.x = it.startX + 50.f - 50.f * (it.t - 1.5f);
            } else {
                it.scale = 1.5f - 0.5f * ((it.t - 2.5f) / 0.5f);
            }
        }
        int hits = 0;
        for (const Item& it : items) {
            float half = 16.f * it.scale;
            hits += (683.f >= it.x - half && 683.f <= it.x + half && 384.f >= it.y - half && 384.f <= it.y + half);
        }
        return hits;
    }
};


void BM_FloorFrame(benchmark::State& state) {
    Floor floor;
    for (auto _ : state) benchmark::DoNotOptimize(floor.frame());
    state.SetItemsProcessed(state.iterations());
}

void BM_EngineFrame(benchmark::State& state) {
    BusyScene scene;
    for (auto _ : state) scene.frame();
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_FloorFrame);
BENCHMARK(BM_EngineFrame);
