#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Vec.h"
#include "tests/engine/core/SmoothDampReference.h"

using namespace engine;

namespace {

TEST(Vec, EqualityIsWithinASquaredDistanceOf1e10) {
    EXPECT_TRUE((Vec2{0, 0} == Vec2{0.000009f, 0}));   // 8.1e-11
    EXPECT_FALSE((Vec2{0, 0} == Vec2{0.000011f, 0}));  // 1.21e-10
    EXPECT_EQ(normalize(Vec2{0.000001f, 0}), (Vec2{0, 0}));
    EXPECT_EQ(normalize(Vec2{3, 4}), (Vec2{0.6f, 0.8f}));
    EXPECT_EQ(lerp(Vec2{0, 0}, Vec2{2, 2}, 1.5f), (Vec2{2, 2}));
}

// Worked by hand from 0 toward 1, smooth time 0.05, steps of 0.02:
// omega = 40, x = 0.8, e = 1 / (1 + 0.8 + 0.3072 + 0.12032) = 1 / 2.22752.
// Step 1: change = -1, temp = -0.8, velocity = 32e = 14.36575,
// position = 1 - 1.8e = 0.191926; and so on.
TEST(Vec, SmoothDampMatchesValuesWorkedByHand) {
    struct Step {
        float position, velocity;
    };
    const Step steps[] = {{0.191926f, 14.36575f}, {0.476001f, 12.89843f}, {0.692380f, 8.685731f}};
    Vec2 pos{}, vel{}, refPos{}, refVel{};
    for (const Step& s : steps) {
        pos = smoothDamp(pos, Vec2{1, 0}, vel, 0.05f, INFINITY, 0.02f);
        refPos = reference::smoothDamp(refPos, Vec2{1, 0}, refVel, 0.05f, 0.02f);
        EXPECT_NEAR(pos.x, s.position, 2e-6f);
        EXPECT_NEAR(vel.x, s.velocity, 2e-5f);
        EXPECT_NEAR(refPos.x, s.position, 2e-6f);
        EXPECT_NEAR(refVel.x, s.velocity, 2e-5f);
        EXPECT_EQ(pos.y, 0.0f);
    }
    // Starting at 100 units/s the step would land at 1.0898, past the
    // target: it stops on the target instead, at rest.
    vel = {100, 0};
    EXPECT_EQ(smoothDamp(Vec2{}, Vec2{1, 0}, vel, 0.05f, INFINITY, 0.02f), (Vec2{1, 0}));
    EXPECT_EQ(vel, (Vec2{}));
    // At 60 units/s it does not pass: 0.730642, still moving at 19.75291.
    vel = {60, 0};
    EXPECT_NEAR(smoothDamp(Vec2{}, Vec2{1, 0}, vel, 0.05f, INFINITY, 0.02f).x, 0.730642f, 2e-6f);
    EXPECT_NEAR(vel.x, 19.75291f, 2e-5f);
}

TEST(Vec, SmoothDampApproachesWithoutOvershoot) {
    Vec2 pos{0, 0}, vel{}, refPos{0, 0}, refVel{};
    const Vec2 target{1, 0};
    for (int i = 0; i < 30; ++i) {
        pos = smoothDamp(pos, target, vel, 0.05f, INFINITY, 0.02f);
        refPos = reference::smoothDamp(refPos, target, refVel, 0.05f, 0.02f);
        ASSERT_FLOAT_EQ(pos.x, refPos.x) << "step " << i;
        ASSERT_LE(pos.x, 1.0f);
    }
    EXPECT_NEAR(pos.x, 1.0f, 1e-4f);
    Vec2 v{};
    EXPECT_EQ(smoothDamp(Vec2{2, 2}, Vec2{2, 2}, v, 0.05f, INFINITY, 0.02f), (Vec2{2, 2}));
}

}  // namespace
