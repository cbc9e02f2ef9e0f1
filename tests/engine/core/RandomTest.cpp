/*
 * Holds the engine's random generator to one sequence per seed, to the bounds asked for, and to
 * the standard library's own float values. The last test runs it beside a std::mt19937_64 with the
 * same seed, so both must use up equally many raw numbers at each step or everything after drifts
 * apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/core/Random.h"

using namespace engine;

namespace {

TEST(Random, OneSeedGivesOneSequence) {
    auto draw = [](std::uint64_t seed) {
        Random r(seed);
        std::vector<float> out;
        for (int i = 0; i < 5; ++i) out.push_back(r.range(0.0f, 10.0f));
        out.push_back(static_cast<float>(r.range(0, 1000)));
        return out;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
    Random r(7);
    // One draw moves the state on, so that seeding again has something to undo.
    r.range(0, 5);
    r.seed(7);
    EXPECT_EQ(r.range(0.0f, 10.0f), draw(7)[0]) << "seeding again starts the sequence over";
}

TEST(Random, RangesKeepTheirBounds) {
    Random r(1);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        int n = r.range(3, 6);  // 3, 4 or 5
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 6);
        sawLow |= n == 3;
        sawHigh |= n == 5;
        float f = r.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_LE(r.insideUnitCircle().sqrMagnitude(), 1.0f);
        ASSERT_NEAR(r.onUnitSphere().magnitude(), 1.0f, 1e-5f);
    }
    EXPECT_TRUE(sawLow && sawHigh) << "both ends of the int range come up";
    EXPECT_EQ(r.range(4, 4), 4) << "an empty range gives its start";
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
    // Bounds in the wrong order still have to give a value between them.
    float swapped = r.range(5.0f, 1.0f);
    EXPECT_TRUE(swapped >= 1.0f && swapped <= 5.0f);
}

// Float draws are written out for speed; they must stay the standard
// library's numbers, or every seeded run (particles, wandering missiles)
// would come out different.
TEST(Random, FloatDrawsAreTheStandardDistributions) {
    const float ranges[][2] = {{0.0f, 1.0f},    {-1.0f, 1.0f},   {0.25f, 0.45f}, {0.0f, 360.0f},
                               {-5.0f, -1.0f},  {-0.0f, 0.0f},   {3.0f, 3.0f},   {-1e-45f, 0.0f},
                               {1.0f, 3.4e38f}, {-2.0f, -1e-45f}};
    for (std::uint64_t seed : {1ull, 12345ull, 987654321ull}) {
        Random r(seed);
        std::mt19937_64 g(seed);
        for (int i = 0; i < 400; ++i) {
            const float lo = ranges[i % 10][0], hi = ranges[i % 10][1];
            // The standard distribution leaves out its upper bound, so the bound is moved up one
            // float to let hi come up; min then cuts back anything above it. For 3 to 3 this gives
            // 3, yet a raw number is still used.
            std::uniform_real_distribution<float> d(lo, std::nextafter(hi, INFINITY));
            const float want = std::min(d(g), hi);
            ASSERT_EQ(r.range(lo, hi), want) << "seed " << seed << ", draw " << i;
        }
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int i = 0; i < 200; ++i) {
            Vec2 want;
            do {
                // A rejected point uses up two draws as well, so both sides must reject the same
                // ones.
                const float x = unit(g);
                want = {x, unit(g)};
            } while (want.sqrMagnitude() > 1.0f);
            const Vec2 got = r.insideUnitCircle();
            ASSERT_TRUE(got.x == want.x && got.y == want.y) << "seed " << seed << ", point " << i;
        }
    }
}

}  // namespace
