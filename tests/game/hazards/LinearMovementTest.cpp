#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "HazardScenes.h"
#include "game/hazards/LinearMovement.h"

using engine::Vec2;
using engine::Vec3;
using hazardstest::frameDt;

namespace {

// A rock at `start` between End A and End B, heading for one of them.
std::string moverScene(Vec3 start, Vec2 a, Vec2 b, const std::string& fields) {
    auto num = [](float v) { return std::to_string(v); };
    return R"({ "format": 1, "objects": [
      { "name": "End A", "position": [)" +
           num(a.x) + "," + num(a.y) + R"(] },
      { "name": "End B", "position": [)" +
           num(b.x) + "," + num(b.y) + R"(] },
      { "name": "Rock", "tag": "Obstacle", "position": [)" +
           num(start.x) + "," + num(start.y) + "," + num(start.z) + R"(],
        "components": [ { "type": "LinearMovement", "pos1": "End A", "pos2": "End B" )" +
           fields + R"( } ] } ] })";
}

Vec2 rockAt(engine::Game& g) { return hazardstest::object(g, "Rock").transform().position().xy(); }
LinearMovement& mover(engine::Game& g) {
    return *hazardstest::object(g, "Rock").getComponent<LinearMovement>();
}

}  // namespace

TEST(LinearMovement, StepFractionOfBothLaws) {
    // The pulsing law adds minSinValue after maxSpeed scales the sine.
    struct Case {
        const char* name;
        bool constSpeed;
        float speed, maxSpeed, speedModifier, minSinValue, dt, phase;
        float fraction, phaseAfter;
    };
    const float halfPi = 1.5707964f;
    const Case cases[] = {
        {"constant: speed times dt", true, 0.1f, 9, 9, 9, 0.5f, 0.3f, 0.05f, 0.3f},
        {"constant leaves the phase alone", true, 2.0f, 0, 0.05f, 0, 0.25f, 1.0f, 0.5f, 1.0f},
        {"pulsing at phase 0: only the fixed part", false, 9, 2, 0.05f, 0.05f, 1, 0, 0.05f, 0.05f},
        {"pulsing at the crest", false, 9, 2, 0.05f, 0.5f, 0.5f, halfPi, 1.25f, halfPi + 0.05f},
        {"pulsing uses |sin|", false, 9, 2, 0.1f, 0, 1, -halfPi, 2.0f, -halfPi + 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float phase = c.phase;
        EXPECT_NEAR(linearStepFraction(c.constSpeed, c.speed, c.maxSpeed, c.speedModifier,
                                       c.minSinValue, c.dt, phase),
                    c.fraction, 1e-6);
        EXPECT_FLOAT_EQ(phase, c.phaseAfter);
    }
}

// Constant speed 0.5 from the origin toward End B at (4, 3), 5 units away:
// each frame keeps (1 - 0.5/60) of the remaining way, so after n frames the
// rock is at B - B (1 - k)^n. It turns in the first frame that leaves it
// closer than 0.1, then closes in on End A at (-4, 0) the same way.
TEST(LinearMovement, ConstantSpeedPositionsAfterSeconds) {
    auto g = hazardstest::loadScene(moverScene({0, 0, 0}, {-4, 0}, {4, 3}, R"(, "speed": 0.5)"));
    const double k = 0.5 * static_cast<double>(frameDt);
    const Vec2 a{-4, 0}, b{4, 3};
    // First frame whose remaining distance 5 (1 - k)^n drops below 0.1.
    const int turn = static_cast<int>(std::ceil(std::log(0.1 / 5.0) / std::log(1.0 - k)));
    ASSERT_EQ(turn, 468);
    const double keptAtTurn = std::pow(1.0 - k, turn);
    const Vec2 atTurn{b.x * float(1 - keptAtTurn), b.y * float(1 - keptAtTurn)};

    struct Row {
        int frames;
        Vec2 expected;
        LinearMovement::targets heading;
    };
    auto towardB = [&](int n) {
        float f = float(1 - std::pow(1.0 - k, n));
        return Vec2{b.x * f, b.y * f};
    };
    auto towardA = [&](int n) {
        float kept = float(std::pow(1.0 - k, n - turn));
        return a + (atTurn - a) * kept;
    };
    const Row rows[] = {
        {60, towardB(60), LinearMovement::target2},    // 1 s: about 0.40 of the way
        {180, towardB(180), LinearMovement::target2},  // 3 s
        {420, towardB(420), LinearMovement::target2},  // 7 s, 0.15 short of End B
        {turn, atTurn, LinearMovement::target1},       // turned 0.0996 before End B
        {600, towardA(600), LinearMovement::target1},  // 10 s, on the way back
        {900, towardA(900), LinearMovement::target1},  // 15 s
    };
    int done = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frames);
        g->frames(r.frames - done);
        done = r.frames;
        Vec2 p = rockAt(*g);
        EXPECT_NEAR(p.x, r.expected.x, 1e-3);
        EXPECT_NEAR(p.y, r.expected.y, 1e-3);
        EXPECT_EQ(mover(*g).heading(), r.heading);
    }
}

// Pulsing: frame i covers dt (minSinValue + maxSpeed |sin(0.05 i)|) of the
// remaining way, i counted from 0.
TEST(LinearMovement, PulsingSpeedPositionsAfterSeconds) {
    auto g = hazardstest::loadScene(
        moverScene({0, 0, 0}, {-6, 0}, {6, 0},
                   R"(, "startWithTargetNumber1": true, "constSpeed": false, "maxSpeed": 1.5,
           "speedModifier": 0.05, "minSinValue": 0.05)"));
    int done = 0;
    double kept = 1.0;
    for (int frames : {1, 30, 63, 120}) {
        SCOPED_TRACE(frames);
        for (int i = done; i < frames; ++i)
            kept *= 1.0 - frameDt * (0.05 + 1.5 * std::fabs(std::sin(0.05 * i)));
        g->frames(frames - done);
        done = frames;
        EXPECT_NEAR(rockAt(*g).x, -6.0 * (1.0 - kept), 1e-4);
        EXPECT_NEAR(mover(*g).phase(), 0.05 * frames, 1e-4);
    }
    // The first frame moved by the fixed part alone: sin(0) is 0.
    EXPECT_EQ(mover(*g).heading(), LinearMovement::target1);
}

// speed x frame duration >= 1: the rock lands on its end point in one frame
// and turns around in every frame.
TEST(LinearMovement, WholeWayInOneFrameTurnsEveryFrame) {
    for (float speed : {60.0f, 1000.0f}) {
        SCOPED_TRACE(speed);
        auto g = hazardstest::loadScene(
            moverScene({1, 1, 0}, {-2, 0}, {2, 0.5f}, R"(, "speed": )" + std::to_string(speed)));
        for (int frame = 1; frame <= 4; ++frame) {
            g->frame();
            const bool atB = frame % 2 == 1;
            EXPECT_EQ(rockAt(*g), atB ? Vec2(2, 0.5f) : Vec2(-2, 0)) << "frame " << frame;
            EXPECT_EQ(mover(*g).heading(), atB ? LinearMovement::target1 : LinearMovement::target2);
        }
    }
}

TEST(LinearMovement, LeavesDepthAtZeroAfterTheFirstFrame) {
    auto g = hazardstest::loadScene(moverScene({0, 0, 3.5f}, {-4, 0}, {4, 0}, ""));
    EXPECT_FLOAT_EQ(hazardstest::object(*g, "Rock").transform().position().z, 3.5f);
    g->frame();
    Vec3 p = hazardstest::object(*g, "Rock").transform().position();
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    // Default speed 0.1 toward End B (pos2): 0.1/60 of 4 units.
    EXPECT_NEAR(p.x, 4.0f * 0.1f * frameDt, 1e-6);
}

// The leg under way keeps the end point it took; the next leg reads the end
// point where it is at the moment of turning.
TEST(LinearMovement, ReadsEndPointsWhenItTurns) {
    auto g = hazardstest::loadScene(moverScene({0, 0, 0}, {-2, 0}, {2, 0}, R"(, "speed": 60)"));
    hazardstest::object(*g, "End A").transform().setPosition({-5, 1, 0});
    hazardstest::object(*g, "End B").transform().setPosition({5, -1, 0});
    g->frame();
    EXPECT_EQ(rockAt(*g), Vec2(2, 0));
    g->frame();
    EXPECT_EQ(rockAt(*g), Vec2(-5, 1));
    g->frame();
    EXPECT_EQ(rockAt(*g), Vec2(5, -1));
}

TEST(LinearMovement, FirstEndPointFollowsTheSceneFlag) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first);
        auto g = hazardstest::loadScene(moverScene(
            {0, 0, 0}, {-3, 1}, {3, 2},
            std::string(R"(, "startWithTargetNumber1": )") + (first ? "true" : "false")));
        const LinearMovement& m = mover(*g);
        EXPECT_EQ(m.heading(), first ? LinearMovement::target1 : LinearMovement::target2);
        EXPECT_EQ(m.currentTargetPoint(), first ? Vec2(-3, 1) : Vec2(3, 2));
        EXPECT_EQ(m.phase(), 0.0f);
    }
}
