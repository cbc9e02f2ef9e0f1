/*
 * Checks the seeded noise and random number generators by the properties their callers can
 * observe. Periodic calls are compared with the same call one period further along x, equal seeds
 * are compared value for value, and long walks of sample points are held to fixed ranges. The cell
 * lookup is also checked against the feature callback, so the two must agree on the nearest
 * distance. Each test builds its own generator from a fixed seed, so a failure repeats.
 */
#include "tools/artgen/Noise.h"

#include <gtest/gtest.h>

#include <cmath>

using artgen::Noise;
using artgen::Rng;

// Tileable backgrounds rely on the periodic noise repeating exactly.
TEST(Noise, PeriodicNoiseRepeatsAlongX) {
    Noise n(7);
    struct Case {
        const char* name;
        int period;
        float x, y, z;
    };
    const Case cases[] = {
        {"period 4 at a lattice point", 4, 0.0f, 0.5f, 0.3f},
        {"period 4 between lattice points", 4, 1.37f, 2.21f, 0.7f},
        {"period 3 at negative x", 3, -0.8f, 1.1f, 4.2f},
        {"period 300 beyond the table size", 300, 17.25f, 0.4f, 0.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float p = static_cast<float>(c.period);
        // Compared with a tolerance because adding the period rounds: 1.37f + 4 keeps fewer
        // fractional bits than 1.37f.
        EXPECT_NEAR(n.perlin(c.x, c.y, c.z, c.period), n.perlin(c.x + p, c.y, c.z, c.period), 1e-4f);
        EXPECT_NEAR(n.fbm(c.x, c.y, c.z, 5, c.period), n.fbm(c.x + p, c.y, c.z, 5, c.period), 1e-4f);
        EXPECT_NEAR(n.ridged(c.x, c.y, c.z, 4, 0.5f, c.period),
                    n.ridged(c.x + p, c.y, c.z, 4, 0.5f, c.period), 1e-4f);
    }
}

TEST(Noise, FixedSeedGivesFixedValuesAndSeedsDiffer) {
    Noise a(42), b(42), c(43);
    int differ = 0;
    for (int i = 0; i < 50; ++i) {
        float x = i * 0.37f, y = i * 0.11f, z = 0.5f;
        EXPECT_EQ(a.fbm(x, y, z, 4), b.fbm(x, y, z, 4));
        if (std::fabs(a.perlin(x, y, z) - c.perlin(x, y, z)) > 1e-3f) ++differ;
    }
    // More than half of the 50 points must differ, not all, since two seeds may happen to agree at
    // a point.
    EXPECT_GT(differ, 25);
}

TEST(Noise, StaysInRangeAndCellsAreOrdered) {
    Noise n(3);
    for (int i = 0; i < 400; ++i) {
        float x = i * 0.173f, y = i * 0.291f, z = i * 0.057f;
        float v = n.perlin(x, y, z);
        EXPECT_GE(v, -1.01f);
        EXPECT_LE(v, 1.01f);
        float r = n.ridged(x, y, z, 4);
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
        Noise::Cell c = n.cells(x, y, z);
        EXPECT_LE(c.f1, c.f2);
        EXPECT_GE(c.id, 0.0f);
        EXPECT_LT(c.id, 1.0f);
        // The nearest feature is one of the features around the point.
        float nearest = 1e9f;
        // The callback receives squared distances, so the root is taken before comparing with f1.
        // If it were never called, nearest would stay at 1e9 and the check below would fail.
        n.features(x, y, z, [&](float d2, float) { nearest = std::min(nearest, std::sqrt(d2)); });
        EXPECT_NEAR(nearest, c.f1, 1e-4f);
    }
}

TEST(Rng, UniformStaysInItsRange) {
    Rng r(9);
    for (int i = 0; i < 1000; ++i) {
        float u = r.uniform(-2.0f, 3.0f);
        EXPECT_GE(u, -2.0f);
        // The upper bound is exclusive, for floats here and for below(7), which gives 0 to 6.
        EXPECT_LT(u, 3.0f);
        int k = r.below(7);
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 7);
    }
}
