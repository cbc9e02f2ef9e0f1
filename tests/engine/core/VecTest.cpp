#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Vec.h"

using namespace engine;

namespace {

TEST(Vec, EqualityIsWithinASquaredDistanceOf1e10) {
    EXPECT_TRUE((Vec2{0, 0} == Vec2{0.000009f, 0}));   // 8.1e-11
    EXPECT_FALSE((Vec2{0, 0} == Vec2{0.000011f, 0}));  // 1.21e-10
    EXPECT_EQ(normalize(Vec2{0.000001f, 0}), (Vec2{0, 0}));
    EXPECT_EQ(normalize(Vec2{3, 4}), (Vec2{0.6f, 0.8f}));
    EXPECT_EQ(lerp(Vec2{0, 0}, Vec2{2, 2}, 1.5f), (Vec2{2, 2}));
}

// The approach step written out by hand from its definition, to check the
// shared implementation against.
Vec2 reference(Vec2 cur, Vec2 target, Vec2& vel, float smooth, float dt) {
    float T = std::max(0.0001f, smooth), om = 2 / T, x = om * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec2 change = cur - target;
    Vec2 t2 = cur - change;
    Vec2 temp = (vel + change * om) * dt;
    vel = (vel - temp * om) * e;
    Vec2 out = t2 + (change + temp) * e;
    if (dot(target - cur, out - target) > 0) {
        out = target;
        vel = {};
    }
    return out;
}

TEST(Vec, SmoothDampApproachesWithoutOvershoot) {
    Vec2 pos{0, 0}, vel{}, refPos{0, 0}, refVel{};
    const Vec2 target{1, 0};
    for (int i = 0; i < 30; ++i) {
        pos = smoothDamp(pos, target, vel, 0.05f, INFINITY, 0.02f);
        refPos = reference(refPos, target, refVel, 0.05f, 0.02f);
        ASSERT_FLOAT_EQ(pos.x, refPos.x) << "step " << i;
        ASSERT_LE(pos.x, 1.0f);
    }
    EXPECT_NEAR(pos.x, 1.0f, 1e-4f);
    Vec2 v{};
    EXPECT_EQ(smoothDamp(Vec2{2, 2}, Vec2{2, 2}, v, 0.05f, INFINITY, 0.02f), (Vec2{2, 2}));
}

}  // namespace
