#pragma once
// The game's random source. Draws come from std::mt19937, whose output is fixed by the
// standard, and are mapped to ranges by our own code (not std::uniform_int_distribution,
// whose mapping differs between standard libraries), so a seeded run replays identically
// everywhere. Tests can script the values the next calls return.

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace engine {

class Random {
public:
    static Random& shared();

    Random();
    explicit Random(uint32_t seedValue);

    void seed(uint32_t seedValue);
    // A seed from the system's entropy: a run nobody can replay.
    static uint32_t unpredictableSeed();
    uint32_t nextRaw();
    // Uniform over [low, high] inclusive; the whole int range is allowed. low > high is
    // swapped.
    int nextInt(int low, int high);
    // One draw / 2^32: in [0, 1).
    float nextFloat01();

    // While a script has values, nextInt / nextFloat01 return them in order (a scripted int
    // is clamped into the requested range), then the generator takes over again. Each call
    // replaces that queue's earlier script. Scripted values consume no draws.
    void scriptInts(std::vector<int> values);
    void scriptFloats(std::vector<float> values);
    void clearScript();

private:
    std::mt19937 _engine;
    std::deque<int> _scriptedInts;
    std::deque<float> _scriptedFloats;
};

}  // namespace engine
