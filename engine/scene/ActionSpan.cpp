#include "scene/ActionSpan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace engine {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Neighbouring doubles of a positive finite value (they order as their bit patterns).
double above(double x) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) + 1); }
double below(double x) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) - 1); }

// The first elapsed time at which the levels fail, by halving the bit patterns.
double firstFailure(const ActionSpan::Levels& levels) {
    std::uint64_t holds = 0;
    std::uint64_t fails = std::bit_cast<std::uint64_t>(kInf);
    while (fails - holds > 1) {
        std::uint64_t mid = holds + (fails - holds) / 2;
        if (levels.holdAt(std::bit_cast<double>(mid)))
            holds = mid;
        else
            fails = mid;
    }
    return std::bit_cast<double>(fails);
}

}  // namespace

bool ActionSpan::Levels::holdAt(double elapsed) const {
    for (int i = 0; i < count; ++i) {
        if (!(elapsed < level[i].limit)) return false;
        elapsed -= level[i].offset;
    }
    return true;
}

bool ActionSpan::push(double limit, double offset) {
    if (!_levels || _levels->count == kMaxLevels) return false;
    _levels->level[_levels->count++] = {limit, offset};
    return true;
}

bool ActionSpan::seal() {
    if (!_levels || !kernel) return false;
    const Levels& levels = *_levels;
    _levels = nullptr;
    int n = 0;
    for (int i = 0; i < levels.count; ++i)
        if (levels.level[i].offset != 0.0) offsets[n++] = levels.level[i].offset;
    // Every level's time is a chain of rounded subtractions from the elapsed time, so it
    // never decreases as the elapsed time grows: the span holds up to a first failing
    // time and not after it, and a step needs one comparison. That time lies within a
    // few roundings of the exact sum of a limit and the offsets before it.
    if (!levels.holdAt(0.0)) return false;
    if (levels.holdAt(kInf)) {
        until = kInf;
        return true;
    }
    double guess = kInf;
    double before = 0.0;
    for (int i = 0; i < levels.count; ++i) {
        if (levels.level[i].limit < kInf) guess = std::min(guess, levels.level[i].limit + before);
        before += levels.level[i].offset;
    }
    if (!(guess > 0.0 && guess < kInf)) {
        until = firstFailure(levels);
        return true;
    }
    for (int k = 0; k < 64 && guess > 0.0 && !levels.holdAt(below(guess)); ++k) guess = below(guess);
    for (int k = 0; k < 64 && guess < kInf && levels.holdAt(guess); ++k) guess = above(guess);
    bool exact = !levels.holdAt(guess) && guess > 0.0 && levels.holdAt(below(guess));
    until = exact ? guess : firstFailure(levels);
    return true;
}

}  // namespace engine
