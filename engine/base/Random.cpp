#include "base/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

Random& Random::shared() {
    static Random instance;
    return instance;
}

Random::Random() : _engine(unpredictableSeed()) {}

uint32_t Random::unpredictableSeed() { return static_cast<uint32_t>(std::random_device{}()); }

Random::Random(uint32_t seedValue) : _engine(seedValue) {}

void Random::seed(uint32_t seedValue) { _engine.seed(seedValue); }

uint32_t Random::nextRaw() { return static_cast<uint32_t>(_engine()); }

int Random::nextInt(int low, int high) {
    if (low > high) std::swap(low, high);
    if (!_scriptedInts.empty()) {
        int v = _scriptedInts.front();
        _scriptedInts.pop_front();
        return std::clamp(v, low, high);
    }
    // Span minus one, computed in 64 bits so [INT_MIN, INT_MAX] does not overflow; it
    // always fits in 32 bits.
    const uint64_t spanMinusOne = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
    uint32_t offset;
    if (spanMinusOne == std::numeric_limits<uint32_t>::max()) {
        offset = nextRaw();
    } else {
        // Reject the top partial bucket so every offset is equally likely.
        const uint64_t span = spanMinusOne + 1;
        const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
        uint64_t draw;
        do {
            draw = nextRaw();
        } while (draw >= limit);
        offset = static_cast<uint32_t>(draw % span);
    }
    return static_cast<int>(static_cast<int64_t>(low) + offset);
}

float Random::nextFloat01() {
    if (!_scriptedFloats.empty()) {
        float v = _scriptedFloats.front();
        _scriptedFloats.pop_front();
        return v;
    }
    // Done in double: a float cast of draws near 2^32 would round up to exactly 1.
    const double d = static_cast<double>(nextRaw()) / 4294967296.0;
    float f = static_cast<float>(d);
    if (f >= 1.0f) f = std::nextafter(1.0f, 0.0f);
    return f;
}

void Random::scriptInts(std::vector<int> values) {
    _scriptedInts.assign(values.begin(), values.end());
}

void Random::scriptFloats(std::vector<float> values) {
    _scriptedFloats.assign(values.begin(), values.end());
}

void Random::clearScript() {
    _scriptedInts.clear();
    _scriptedFloats.clear();
}

}  // namespace engine
