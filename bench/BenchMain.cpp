// Runs the benchmarks, then reports how far the engine's frame is above its floor.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Collects the mean time of each run so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto floor = reporter.times.find("BM_FloorFrame");
    auto engine = reporter.times.find("BM_EngineFrame");
    if (floor != reporter.times.end() && engine != reporter.times.end() && floor->second > 0)
        std::printf("engine frame / floor = %.2f (target: at most 3)\n", engine->second / floor->second);
    benchmark::Shutdown();
    return 0;
}
