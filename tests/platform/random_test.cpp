/*
 * Checks a seeded random number source in three ways: exact 32-bit outputs against known values,
 * repeatability for equal seeds, and the bounds and spread of the floats it returns. Seeds are
 * fixed, so a result doesn't vary from run to run. One test goes through the free functions
 * seedRandom and randomRange, which share state across calls, so it seeds before drawing.
 */
#include "platform/random.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace nw {
namespace {

TEST(RandomSource, MatchesTheReferencePcg32Sequence) {
    // First outputs of the reference PCG32 with seed 42 on stream 54.
    RandomSource source(42, 54);
    const std::uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                      0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (std::uint32_t value : expected)
        EXPECT_EQ(source.nextU32(), value);
}

TEST(RandomSource, SameSeedGivesSameFloatsAndOtherSeedsDiffer) {
    RandomSource a(7), b(7), c(8);
    int differing = 0;
    for (int i = 0; i < 100; ++i) {
        const float fromA = a.range(-1.0f, 1.0f);
        EXPECT_EQ(fromA, b.range(-1.0f, 1.0f));
        // A few chance matches between the two seeds are tolerated, hence the threshold of 95 out
        // of 100 below.
        if (fromA != c.range(-1.0f, 1.0f)) ++differing;
    }
    EXPECT_GT(differing, 95);

    // Reseeding restarts the sequence.
    RandomSource d(7);
    // By now a has made 100 draws, so matching the fresh d shows that seed() discards that
    // progress.
    a.seed(7);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.nextU32(), d.nextU32());
}

TEST(RandomSource, GlobalSourceIsReproducibleAfterSeeding) {
    seedRandom(2024);
    std::vector<float> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(randomRange(-1.0f, 1.0f));
    seedRandom(2024);
    // Ties the global functions to the class: the same seed must give the same floats through
    // either route.
    RandomSource local(2024);
    for (float value : first) {
        EXPECT_EQ(randomRange(-1.0f, 1.0f), value);
        EXPECT_EQ(local.range(-1.0f, 1.0f), value);
    }
}

TEST(RandomSource, StaysInsideTheClosedRange) {
    const struct {
        // Includes reversed ends, an empty span, and a last pair whose width, 6.8e38, overflows
        // float if computed as max - min.
        float min, max;
    } ranges[] = {
        {-1.0f, 1.0f},    {0.0f, 1.0f},     {5.0f, -5.0f},       {3.0f, 3.0f},
        {-1e-30f, 1e30f}, {100.0f, 100.5f}, {-3.4e38f, 3.4e38f},
    };
    RandomSource source(99);
    for (const auto& r : ranges) {
        const float lo = std::fmin(r.min, r.max);
        const float hi = std::fmax(r.min, r.max);
        for (int i = 0; i < 20000; ++i) {
            const float value = source.range(r.min, r.max);
            ASSERT_GE(value, lo) << r.min << ".." << r.max;
            ASSERT_LE(value, hi) << r.min << ".." << r.max;
        }
    }
}

TEST(RandomSource, BothEndsAreReachable) {
    // A range of two adjacent floats: each end takes about half of the draws.
    const float lo = 1.0f;
    const float hi = std::nextafter(lo, 2.0f);
    RandomSource source(5);
    int lows = 0, highs = 0;
    for (int i = 0; i < 1000; ++i) {
        const float value = source.range(lo, hi);
        if (value == lo) ++lows;
        if (value == hi) ++highs;
    }
    // No float lies between the ends, so a shortfall means a value fell outside them.
    EXPECT_EQ(lows + highs, 1000);
    EXPECT_GT(lows, 400);
    EXPECT_GT(highs, 400);
}

TEST(RandomSource, IsUniformOverTheRange) {
    RandomSource source(123);
    constexpr int kDraws = 200000;
    std::array<int, 10> bins{};
    double sum = 0.0;
    for (int i = 0; i < kDraws; ++i) {
        const float value = source.range(-1.0f, 1.0f);
        sum += value;
        // The closed range can return 1.0, which maps to (1 + 1) * 5 = 10, so min keeps it in bin
        // 9.
        const int bin = std::min(9, static_cast<int>((value + 1.0f) * 5.0f));
        ++bins[static_cast<std::size_t>(bin)];
    }
    EXPECT_NEAR(sum / kDraws, 0.0, 0.01);
    // Each bin expects 20000 draws, give or take 2000.
    for (int count : bins)
        EXPECT_NEAR(count, kDraws / 10, kDraws / 100);
}

}  // namespace
}  // namespace nw
