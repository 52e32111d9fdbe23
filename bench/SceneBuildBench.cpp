// Building a screen: 500 sprites from a texture pack added to a layer.

#include <benchmark/benchmark.h>

#include "app/Director.h"
#include "scene/Layer.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "support/Harness.h"

using namespace engine;

namespace {

// The pack is registered and the 500 names are made before the loop, so neither is timed.
void BM_Build500SpritesFromPack(benchmark::State& state) {
    testsupport::Harness harness;
    std::vector<testsupport::FixtureFrame> frames;
    for (int i = 0; i < 50; ++i) frames.push_back({"Item" + std::to_string(i) + ".png", 24, 24});
    harness.addPack("Build", frames);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tpack/Build.plist", "tpack/Build.png");
    std::vector<std::string> names;
    // The remainder keeps each name inside the 50 packed frames: sprite 73 asks for Item23.png,
    // and every frame is used ten times.
    for (int i = 0; i < 500; ++i) names.push_back("Item" + std::to_string(i % 50) + ".png");
    for (auto _ : state) {
        Layer* layer = Layer::create();
        for (const auto& name : names) {
            Sprite* s = Sprite::createWithSpriteFrameName(name);
            s->setPosition(10.f, 20.f);
            layer->addChild(s);
        }
        benchmark::DoNotOptimize(layer);
        state.PauseTiming();
        // Emptying the pool each iteration keeps autoreleased objects from piling up over the run,
        // and the pause leaves that work out of the measured time.
        AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_Build500SpritesFromPack)->Unit(benchmark::kMicrosecond);
