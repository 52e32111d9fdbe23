// Runs the game-level benchmarks. The tour's frames are measured before any benchmark
// runs (the tour cannot be replayed per benchmark), and only when the filter may ask
// for them.

#include <benchmark/benchmark.h>

#include <regex>
#include <string>

#include "TourFrames.h"

namespace {

bool mayRunTourFrames() {
    const std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "all" || filter[0] == '-' || filter.find("TourFrame") != std::string::npos)
        return true;
    try {
        return std::regex_search(std::string("TourFrame/"), std::regex(filter));
    } catch (const std::regex_error&) {
        return true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (mayRunTourFrames()) registerTourFrameBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
