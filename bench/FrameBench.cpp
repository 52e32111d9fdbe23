// One frame of a busy scene: 1,000 sprites each running an endless sequence of moves
// and scales, plus one touch dispatched over them, against a plain loop doing the same
// arithmetic on the same data (the floor). The ratio is reported as a counter.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/Director.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/EventDispatcher.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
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

// The same per-frame arithmetic on the same data without the engine: each sprite's
// cycle time in double seconds, the step it is in (a finished step is completed at its
// end value and the next one starts from the sprite's current state), the step's
// fraction, a relative move that keeps what else moved the sprite, or a scale; then the
// one listener that hears the touch.
struct Floor {
    struct Step {
        double start, end;
        bool move;
        float dx, scale;
    };
    struct Item {
        Sprite* sprite;
        double elapsed;
        std::size_t step;
        float startX, startY, prevX, prevY, startScale;
    };
    std::vector<Step> steps{{0.0, 1.0, true, 50.f, 0.f},
                            {1.0, 1.5, false, 0.f, 1.5f},
                            {1.5, 2.5, true, -50.f, 0.f},
                            {2.5, 3.0, false, 0.f, 1.f}};
    std::vector<Item> items;
    int claims = 0;

    // The same sprites as the engine's scene: the loop reads and writes their nodes.
    explicit Floor(const std::vector<Sprite*>& sprites) {
        for (Sprite* s : sprites) {
            Vec2 p = s->getPosition();
            items.push_back({s, 0.0, 0, p.x, p.y, p.x, p.y, 1.f});
        }
    }
    static void apply(Item& it, const Step& s, float t) {
        if (s.move) {
            Vec2 p = it.sprite->getPosition();
            it.startX += p.x - it.prevX;
            it.startY += p.y - it.prevY;
            it.prevX = it.startX + s.dx * t;
            it.prevY = it.startY;
            it.sprite->setPosition(it.prevX, it.prevY);
        } else {
            it.sprite->setScale(it.startScale + (s.scale - it.startScale) * t);
        }
    }
    static void begin(Item& it, const Step& s) {
        Vec2 p = it.sprite->getPosition();
        it.startX = it.prevX = p.x;
        it.startY = it.prevY = p.y;
        if (!s.move) it.startScale = it.sprite->getScaleX();
    }
    void frame() {
        for (Item& it : items) {
            it.elapsed += kDt;
            while (it.elapsed >= steps[it.step].end) {
                apply(it, steps[it.step], 1.f);
                if (++it.step == steps.size()) {
                    it.step = 0;
                    it.elapsed -= steps.back().end;
                }
                begin(it, steps[it.step]);
            }
            const Step& s = steps[it.step];
            apply(it, s, static_cast<float>((it.elapsed - s.start) / (s.end - s.start)));
        }
        benchmark::DoNotOptimize(claims += 1);
    }
};

void BM_FloorFrame(benchmark::State& state) {
    testsupport::Harness harness;
    harness.addPack("Bench", {{"Ball.png", 32, 32}});
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tpack/Bench.plist", "tpack/Bench.png");
    std::vector<RefPtr<Sprite>> owned;
    std::vector<Sprite*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        Sprite* s = Sprite::createWithSpriteFrameName("Ball.png");
        s->setPosition(static_cast<float>(i % 40) * 30.f, static_cast<float>(i / 40) * 30.f);
        owned.emplace_back(s);
        sprites.push_back(s);
    }
    Floor floor(sprites);
    for (auto _ : state) {
        floor.frame();
        benchmark::ClobberMemory();
    }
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
