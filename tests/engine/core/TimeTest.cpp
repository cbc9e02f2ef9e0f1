#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

// What the hooks see of the clocks, frame by frame.
struct ClockReader : Component {
    std::vector<float> fixedDt, updateDt;
    std::vector<double> updateTime;
    void onFixedUpdate() override { fixedDt.push_back(world().time().deltaTime()); }
    void onUpdate() override {
        updateDt.push_back(world().time().deltaTime());
        updateTime.push_back(world().time().time);
    }
};

TEST(Time, HooksSeeTheStepOrTheScaledFrame) {
    World w;
    auto* c = w.createObject("C").addComponent<ClockReader>();
    w.time().timeScale = 0.5f;
    w.frame(0.08f);  // 0.04 s of game time: two 0.02 s steps
    EXPECT_EQ(c->fixedDt, (std::vector<float>{0.02f, 0.02f}));
    EXPECT_EQ(c->updateDt, (std::vector<float>{0.04f}));
    EXPECT_NEAR(w.time().fixedTime, 0.04, 1e-6);

    w.time().timeScale = 0.0f;
    w.frame(0.1f);
    EXPECT_EQ(c->fixedDt.size(), 2u) << "no steps while time stands still";
    EXPECT_EQ(c->updateDt.back(), 0.0f);
    EXPECT_DOUBLE_EQ(c->updateTime.back(), c->updateTime.front()) << "the game clock stopped";
    EXPECT_NEAR(w.time().unscaledTime, 0.18, 1e-6) << "the unscaled clock did not";
    EXPECT_FLOAT_EQ(w.time().unscaledDeltaTime, 0.1f);
    EXPECT_EQ(w.time().frameCount, 2);

    // The accumulator keeps the remainder: 0.03 s gives one step now, and
    // the left-over 0.01 s completes a second one with the next 0.01 s.
    w.time().timeScale = 1.0f;
    w.frame(0.03f);
    EXPECT_EQ(c->fixedDt.size(), 3u);
    w.frame(0.01f);
    EXPECT_EQ(c->fixedDt.size(), 4u);
}

}  // namespace
