// The final scale of a 1366 x 768 frame onto 1920 x 1080 and 2560 x 1440 outputs, as one
// pixman call on the main thread and in bands shared with the worker pool. "Time" is the
// wall time of a scale; counters, per scale, in milliseconds:
//   main_cpu_ms      the calling (main) thread's CPU time
//   process_cpu_ms   the whole process's, the pool's threads included

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "base/WorkerPool.h"
#include "render/FrameScale.h"

using namespace engine;

namespace {

double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void BM_FrameScale(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool banded = state.range(2) != 0;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 1366, 768, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* output = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    auto* pixels = static_cast<Uint32*>(frame->pixels);
    for (int i = 0; i < frame->w * frame->h; ++i) pixels[i] = static_cast<Uint32>(i) * 2654435761u;
    std::unique_ptr<WorkerPool> pool = banded ? std::make_unique<WorkerPool>() : nullptr;
    const Rect to(0, 0, static_cast<float>(width), static_cast<float>(height));
    double mainCpu = 0, processCpu = 0;
    for (auto _ : state) {
        const auto wall0 = std::chrono::steady_clock::now();
        const double main0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), process0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        scaleFrame(frame, 1366, 768, output, to, SDL_Color{0, 0, 0, 255}, pool.get());
        mainCpu += cpuMs(CLOCK_THREAD_CPUTIME_ID) - main0;
        processCpu += cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["main_cpu_ms"] = mainCpu / n;
    state.counters["process_cpu_ms"] = processCpu / n;
    state.SetLabel(banded ? "banded, " + std::to_string(pool->helpers()) + " helpers" : "one call");
    SDL_FreeSurface(output);
    SDL_FreeSurface(frame);
}

BENCHMARK(BM_FrameScale)
    ->ArgNames({"w", "h", "banded"})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({2560, 1440, 0})
    ->Args({2560, 1440, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
