/*
 * Pins the random source down from four sides: exact outputs for known seeds, the bounds of
 * integer draws, how evenly they spread, and scripted values that stand in for drawn ones. Several
 * tests step two equally seeded generators side by side with one as the reference, so equal
 * outputs later on also show that both used up the same number of raw draws. Every seed is fixed,
 * so the statistical limits give the same verdict on each run.
 */
#include <gtest/gtest.h>

#include "base/Random.h"

#include <climits>
#include <cstdint>
#include <vector>

using engine::Random;

namespace {

TEST(Random, GeneratorIsTheStandardMersenneTwister) {
    // The standard fixes the 10000th output of a default-seeded mt19937.
    Random r(5489u);
    uint32_t last = 0;
    for (int i = 0; i < 10000; ++i) last = r.nextRaw();
    EXPECT_EQ(last, 4123659995u);
}

TEST(Random, SeededIntsAreTheSameOnEveryPlatform) {
    // Computed independently of any standard library's distributions: a change here
    // means saved replays and seeded lessons would play out differently.
    struct Case {
        uint32_t seed;
        int low, high;
        std::vector<int> expected;
    };
    // The third row spans all of int: its 2^32 values are one more than a 32-bit unsigned count
    // can hold, so an implementation has to treat that range size specially.
    const Case cases[] = {
        {2024, 1, 6, {3, 3, 5, 3, 4, 3, 5, 6, 6, 4, 6, 5}},
        {2024, -1000000, 1000000, {501850, 947425, -352317, -106226}},
        {7, INT_MIN, INT_MAX, {-1819742033, -1171069756, 1202242073}},
    };
    for (const Case& c : cases) {
        Random r(c.seed);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.expected.size(); ++i) got.push_back(r.nextInt(c.low, c.high));
        EXPECT_EQ(got, c.expected) << "seed " << c.seed << " range [" << c.low << ", " << c.high << "]";
    }
}

TEST(Random, SameSeedSameSequence) {
    Random a(99), b(99);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(a.nextInt(-5, 50), b.nextInt(-5, 50));
        ASSERT_EQ(a.nextFloat01(), b.nextFloat01());
        ASSERT_EQ(a.nextRaw(), b.nextRaw());
    }
    a.seed(99);
    Random c(99);
    EXPECT_EQ(a.nextRaw(), c.nextRaw());
}

TEST(Random, BothEndsReachableAndNothingOutside) {
    struct Range {
        int low, high;
    };
    // {5, 5} has a single value, which sets both flags on the first draw. The ranges touching
    // INT_MIN and INT_MAX catch arithmetic that steps outside int.
    const Range ranges[] = {{0, 1}, {-3, 3}, {5, 5}, {INT_MIN, INT_MIN + 1}, {INT_MAX - 1, INT_MAX}, {-1, 0}};
    Random r(1234);
    for (const Range& range : ranges) {
        bool sawLow = false, sawHigh = false;
        for (int i = 0; i < 2000 && !(sawLow && sawHigh); ++i) {
            int v = r.nextInt(range.low, range.high);
            ASSERT_GE(v, range.low);
            ASSERT_LE(v, range.high);
            sawLow |= v == range.low;
            sawHigh |= v == range.high;
        }
        EXPECT_TRUE(sawLow && sawHigh) << "[" << range.low << ", " << range.high << "]";
    }
}

TEST(Random, ReversedBoundsAreSwapped) {
    Random a(5), b(5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.nextInt(9, -2), b.nextInt(-2, 9));
}

TEST(Random, FullRangeCoversBothSigns) {
    Random r(3);
    int negative = 0;
    // Each negative value adds 1. About 500 are expected with a standard deviation near 16, so the
    // limits of 400 and 600 lie more than six deviations away.
    for (int i = 0; i < 1000; ++i) negative += r.nextInt(INT_MIN, INT_MAX) < 0;
    EXPECT_GT(negative, 400);
    EXPECT_LT(negative, 600);
}

// Chi-square against equal buckets; loose bound (p far below 0.001 at these degrees of
// freedom), fixed seed so it never flakes.
double chiSquare(const std::vector<long>& counts, long total) {
    // With 100000 draws in 10 buckets, expected is 10000, and a bucket holding 10100 adds 100 *
    // 100 / 10000 = 1 to the sum.
    const double expected = static_cast<double>(total) / static_cast<double>(counts.size());
    double chi = 0;
    for (long c : counts) chi += (c - expected) * (c - expected) / expected;
    return chi;
}

TEST(Random, SmallRangeIsUniform) {
    Random r(42);
    std::vector<long> counts(10, 0);
    const long n = 100000;
    for (long i = 0; i < n; ++i) ++counts[static_cast<std::size_t>(r.nextInt(0, 9))];
    EXPECT_LT(chiSquare(counts, n), 30.0);  // 9 degrees of freedom
}

TEST(Random, HugeRangeHasNoModuloBias) {
    // A span of 3 * 2^30: a plain "draw % span" would hit the first third twice as often.
    Random r(42);
    const int low = INT_MIN;
    // Worked out in 64 bits because 3 * 2^30 does not fit an int; the result, 2^30 - 1, does.
    const int high = static_cast<int>(static_cast<int64_t>(INT_MIN) + 3 * (int64_t{1} << 30) - 1);
    std::vector<long> thirds(3, 0);
    const long n = 60000;
    for (long i = 0; i < n; ++i) {
        // The offset reaches 3 * 2^30 - 1, hence 64 bits, and shifting by 30 yields the third: 0,
        // 1 or 2. A biased split of 30000, 15000 and 15000 would score 7500 against the limit of
        // 15.
        int64_t offset = static_cast<int64_t>(r.nextInt(low, high)) - low;
        ++thirds[static_cast<std::size_t>(offset >> 30)];
    }
    EXPECT_LT(chiSquare(thirds, n), 15.0);  // 2 degrees of freedom
}

TEST(Random, FloatsAreOneDrawEachInTheUnitInterval) {
    Random a(77), b(77);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        float f = a.nextFloat01();
        ASSERT_GE(f, 0.f);
        ASSERT_LT(f, 1.f);
        sum += f;
        // One raw draw for each float keeps b level with a; the comparison after the loop fails if
        // a float ever took more or fewer.
        b.nextRaw();
    }
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
    EXPECT_EQ(a.nextRaw(), b.nextRaw());
}

TEST(Random, ScriptsPlayInOrderThenTheGeneratorResumes) {
    Random scripted(11), plain(11);
    scripted.scriptInts({4, 100, -7, 2});
    scripted.scriptFloats({0.25f, 0.75f});

    EXPECT_EQ(scripted.nextInt(1, 6), 4);
    EXPECT_EQ(scripted.nextInt(1, 6), 6);  // clamped down
    EXPECT_EQ(scripted.nextInt(1, 6), 1);  // clamped up
    EXPECT_FLOAT_EQ(scripted.nextFloat01(), 0.25f);
    EXPECT_EQ(scripted.nextInt(6, 1), 2);  // reversed bounds still clamp into [1, 6]
    EXPECT_FLOAT_EQ(scripted.nextFloat01(), 0.75f);

    // Scripted values consumed no draws: the generator carries on from its seed.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(scripted.nextInt(1, 100), plain.nextInt(1, 100));
    EXPECT_EQ(scripted.nextFloat01(), plain.nextFloat01());
}

TEST(Random, ClearScriptDropsPendingValues) {
    Random scripted(11), plain(11);
    scripted.scriptInts({1, 1, 1});
    scripted.scriptFloats({0.5f});
    scripted.clearScript();
    EXPECT_EQ(scripted.nextInt(0, 1000), plain.nextInt(0, 1000));
    EXPECT_EQ(scripted.nextFloat01(), plain.nextFloat01());
}

TEST(Random, SharedIsOneInstance) {
    Random& a = Random::shared();
    a.scriptInts({3});
    EXPECT_EQ(Random::shared().nextInt(0, 9), 3);
    EXPECT_EQ(&a, &Random::shared());
    // Runs even when an expectation above failed, so no scripted value is left in the shared
    // instance for later tests.
    a.clearScript();
}

}  // namespace
