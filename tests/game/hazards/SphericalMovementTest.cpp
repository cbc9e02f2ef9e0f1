#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "HazardScenes.h"
#include "game/hazards/SphericalMovement.h"

using engine::Vec2;
using hazardstest::frameDt;

namespace {

constexpr double pi = 3.14159265358979;

// An object tagged `tag` at `start`, circling the object Hub at `hub`.
std::string circlerScene(const std::string& tag, Vec2 start, Vec2 hub, const std::string& fields) {
    auto num = [](float v) { return std::to_string(v); };
    return R"({ "format": 1, "objects": [
      { "name": "Hub", "position": [)" +
           num(hub.x) + "," + num(hub.y) + R"(] },
      { "name": "Spinner", "tag": ")" +
           tag + R"(", "position": [)" + num(start.x) + "," + num(start.y) + R"(, 0.5],
        "components": [ { "type": "SphericalMovement", "center": "Hub" )" +
           fields + R"( } ] } ] })";
}

engine::Object& spinner(engine::Game& g) { return hazardstest::object(g, "Spinner"); }

// Degrees folded into (-180, 180].
float wrap(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

}  // namespace

TEST(SphericalMovement, StepAngleOfBothLaws) {
    // The pulsing law adds minSinValue to the sine before maxSpeed scales it.
    struct Case {
        const char* name;
        bool constSpeed, right;
        float rotationSpeed, maxSpeed, speedModifier, minSinValue, dt, phase;
        float degrees, phaseAfter;
    };
    const float halfPi = 1.5707964f;
    const Case cases[] = {
        {"constant, right: clockwise", true, true, 2.0f, 9, 9, 9, 0.5f, 0.7f, -57.29578f, 0.7f},
        {"constant, left: counter-clockwise", true, false, 1.0f, 9, 9, 9, 0.25f, 0, 14.324f, 0},
        {"pulsing at phase 0: the floor", false, false, 9, 3.14f, 0.05f, 0.1f, 1, 0,
         3.14f * 0.1f * 57.29578f, 0.05f},
        {"pulsing at the crest, right", false, true, 9, 2, 0.05f, 0.5f, 1, halfPi,
         -2 * 1.5f * 57.29578f, halfPi + 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float phase = c.phase;
        EXPECT_NEAR(sphericalStepDegrees(c.constSpeed, c.right, c.rotationSpeed, c.maxSpeed,
                                         c.speedModifier, c.minSinValue, c.dt, phase),
                    c.degrees, 1e-3);
        EXPECT_FLOAT_EQ(phase, c.phaseAfter);
    }
}

// With the pulsing defaults (3.14, 0.05, 0.1) the angular speed runs between
// 0.314 and 3.454 radians per second; one pulse takes about 63 frames.
TEST(SphericalMovement, PulsingDefaultsRangeOfAngularSpeed) {
    SphericalMovement defaults;
    float phase = 0.0f;
    float lo = 1e9f, hi = 0.0f;
    for (int i = 0; i < 126; ++i) {
        float deg = sphericalStepDegrees(false, false, 0, defaults.maxSpeed, defaults.speedModifier,
                                         defaults.minSinValue, 1.0f, phase);
        float radPerSecond = deg / 57.29578f;
        lo = std::min(lo, radPerSecond);
        hi = std::max(hi, radPerSecond);
    }
    EXPECT_NEAR(lo, 0.314f, 1e-4);
    EXPECT_NEAR(hi, 3.454f, 2e-3);
}

TEST(SphericalMovement, RotateAboutTurnsCounterClockwiseForPositiveAngles) {
    struct Case {
        Vec2 p, pivot;
        float degrees;
        Vec2 expected;
    };
    const Case cases[] = {
        {{3, 1}, {1, 1}, 90, {1, 3}},
        {{3, 1}, {1, 1}, -90, {1, -1}},
        {{3, 1}, {1, 1}, 180, {-1, 1}},
        {{1, 1}, {1, 1}, 45, {1, 1}},
    };
    for (const Case& c : cases) {
        Vec2 q = rotateAbout(c.p, c.pivot, c.degrees);
        EXPECT_NEAR(q.x, c.expected.x, 1e-5);
        EXPECT_NEAR(q.y, c.expected.y, 1e-5);
    }
}

// Constant angular speed pi/2 rad/s, radius 2 around (1, 1) from (3, 1): the
// expected place after t seconds is at angle s pi/2 t, and the object has
// turned by the same angle.
TEST(SphericalMovement, ConstantSpeedPositionsAfterSeconds) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "clockwise" : "counter-clockwise");
        auto g = hazardstest::loadScene(
            circlerScene("Obstacle", {3, 1}, {1, 1},
                         std::string(R"(, "rotationSpeedInRadians": 1.5707964, "right": )") +
                             (right ? "true" : "false")));
        const double s = right ? -1.0 : 1.0;
        int done = 0;
        for (int frames : {1, 30, 60, 120, 200}) {
            SCOPED_TRACE(frames);
            g->frames(frames - done);
            done = frames;
            const double angle = s * (pi / 2) * frames * frameDt;
            engine::Vec3 p = spinner(*g).transform().position();
            EXPECT_NEAR(p.x, 1 + 2 * std::cos(angle), 1e-3);
            EXPECT_NEAR(p.y, 1 + 2 * std::sin(angle), 1e-3);
            EXPECT_FLOAT_EQ(p.z, 0.5f);  // turning about z keeps the depth
            EXPECT_NEAR(wrap(spinner(*g).transform().rotation()), wrap(float(angle * 180 / pi)),
                        1e-2);
        }
    }
}

// Pulsing defaults: frame i turns 3.14 (|sin(0.05 i)| + 0.1) dt radians.
TEST(SphericalMovement, PulsingSpeedPositionsAfterSeconds) {
    auto g = hazardstest::loadScene(
        circlerScene("Obstacle", {0, -3}, {0, 0}, R"(, "constSpeed": false)"));
    int done = 0;
    double angle = -pi / 2;
    for (int frames : {1, 40, 63, 150}) {
        SCOPED_TRACE(frames);
        for (int i = done; i < frames; ++i)
            angle -= 3.14 * (std::fabs(std::sin(0.05 * i)) + 0.1) * frameDt;
        g->frames(frames - done);
        done = frames;
        Vec2 p = spinner(*g).transform().position().xy();
        EXPECT_NEAR(p.x, 3 * std::cos(angle), 1e-3);
        EXPECT_NEAR(p.y, 3 * std::sin(angle), 1e-3);
        EXPECT_NEAR(spinner(*g).getComponent<SphericalMovement>()->phase(), 0.05 * frames, 1e-4);
    }
}

// An obstacle circles the point where its centre stood when it was made, on a
// private pivot object left in the scene, even when the centre moves away.
TEST(SphericalMovement, ObstacleCirclesWhereItsCentreStoodAtCreation) {
    auto g = hazardstest::loadScene(
        circlerScene("Obstacle", {2, 0}, {0, 0}, R"(, "rotationSpeedInRadians": 1.0)"));
    EXPECT_EQ(g->world().sceneRoots().size(), 3u);
    engine::Object& hub = hazardstest::object(*g, "Hub");
    for (int i = 0; i < 90; ++i) {
        hub.transform().translate({0.05f, 0.02f, 0});
        g->frame();
    }
    Vec2 p = spinner(*g).transform().position().xy();
    EXPECT_NEAR(engine::distance(p, {0, 0}), 2.0f, 1e-3);
    EXPECT_NEAR(std::atan2(p.y, p.x), -90 * frameDt, 1e-3);
}

// A moon keeps the player's object as its centre: it circles the object
// wherever the object goes (it travels with it as a child).
TEST(SphericalMovement, MoonCirclesItsMovingCentre) {
    auto g = hazardstest::loadScene(R"({ "format": 1, "objects": [
      { "name": "Player", "tag": "Player", "position": [1, 2], "children": [
        { "name": "Moon 1", "tag": "Moon", "position": [1.5, 0],
          "components": [ { "type": "SphericalMovement", "center": "Player",
                            "rotationSpeedInRadians": 1.0, "right": false } ] } ] } ] })");
    EXPECT_EQ(g->world().sceneRoots().size(), 1u);
    engine::Object& player = hazardstest::object(*g, "Player");
    engine::Object& moon = hazardstest::object(*g, "Moon 1");
    for (int i = 0; i < 90; ++i) {
        player.transform().translate({0.05f, 0.02f, 0});
        g->frame();
    }
    Vec2 d = moon.transform().position().xy() - player.transform().position().xy();
    EXPECT_NEAR(d.magnitude(), 1.5f, 1e-3);
    EXPECT_NEAR(std::atan2(d.y, d.x), 90 * frameDt, 1e-3);
}

// The player's object destroys a moon's circling when it stops: the moon
// then stays where it is relative to the player's object.
TEST(SphericalMovement, MoonStaysPutOnceItsCirclingIsDestroyed) {
    auto g = hazardstest::loadScene(R"({ "format": 1, "objects": [
      { "name": "Player", "tag": "Player", "position": [1, 2], "children": [
        { "name": "Moon 1", "tag": "Moon", "position": [1.5, 0],
          "components": [ { "type": "SphericalMovement", "center": "Player",
                            "rotationSpeedInRadians": 3.0 } ] } ] } ] })");
    engine::Object& moon = hazardstest::object(*g, "Moon 1");
    g->frames(10);
    auto* circling = moon.getComponent<SphericalMovement>();
    ASSERT_NE(circling, nullptr);
    g->world().destroy(*circling);
    g->frame();
    engine::Vec3 local = moon.transform().localPosition();
    engine::Object& player = hazardstest::object(*g, "Player");
    player.transform().translate({4, -1, 0});
    g->frames(30);
    EXPECT_EQ(moon.getComponent<SphericalMovement>(), nullptr);
    EXPECT_EQ(moon.transform().localPosition(), local);
    EXPECT_NEAR(
        engine::distance(moon.transform().position().xy(), player.transform().position().xy()),
        1.5f, 1e-4);
}
