// Fireball launchers and homing missiles in small headless levels whose
// frames are exactly one physics step (0.02 s) long.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/flight/PlayerMovement.h"
#include "game/hazards/Fireball.h"
#include "game/hazards/Missile.h"
#include "game/hazards/MissilesSpawner.h"
#include "game/hazards/ShootFireballs.h"
#include "tests/game/flight/FlightScenes.h"

using engine::Vec2;

namespace {

constexpr float kStep = 0.02f;

std::string num(float v) { return std::to_string(v); }

// A launcher at (x, y) firing the shipped fireball template, its lifetime
// stretched so that volleys can be counted.
std::string launcher(Vec2 at, int n, float every) {
    return R"(, { "name": "Launcher", "position": [)" + num(at.x) + "," + num(at.y) + R"(],
        "components": [ { "type": "ShootFireballs", "fireballPrefab": "templates/Fireball",
                          "timeBetweenShots": )" + num(every) + R"(, "n": )" + std::to_string(n) + " } ] }";
}

std::vector<Fireball*> fireballs(engine::Game& g) { return g.world().findObjectsOfType<Fireball>(); }
std::vector<Missile*> missiles(engine::Game& g) { return g.world().findObjectsOfType<Missile>(); }

// The player far off the launcher's rings, so nothing is hit.
flighttest::PlayerSetup farPlayer() {
    flighttest::PlayerSetup p;
    p.position = {40, 40};
    return p;
}

}  // namespace

// A volley of millions (the mutation run scaled "n" by a million) would copy
// the template until memory ran out; the scene is refused instead.
TEST(ShootFireballs, AVolleyOfMillionsIsAContentError) {
    auto g = flighttest::makeGame();
    const int index = g->addSceneText("Storm", flighttest::level(farPlayer(), launcher({2, 1}, 8000000, 10)));
    std::string err;
    EXPECT_FALSE(g->loadScene(index, err));
    EXPECT_NE(err.find("ShootFireballs on \"Launcher\": \"n\" must be a whole number from -360 to 360, got 8000000"),
              std::string::npos)
        << err;
}

TEST(ShootFireballs, AVolleyFliesAtEvenTurnsCounterClockwiseEndingAlongX) {
    struct Case {
        int n;
        std::vector<Vec2> directions;  // in the order the fireballs are made
    };
    const Case cases[] = {
        {4, {{0, 1}, {-1, 0}, {0, -1}, {1, 0}}},
        {1, {{1, 0}}},
        {3, {{-0.5f, 0.8660254f}, {-0.5f, -0.8660254f}, {1, 0}}},
        {0, {}},
        {-2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n));
        auto g = flighttest::makeGame();
        flighttest::loadText(*g, flighttest::level(farPlayer(), launcher({2, 1}, c.n, 10)));
        g->frame();
        const auto fired = fireballs(*g);
        ASSERT_EQ(fired.size(), c.directions.size());
        for (std::size_t i = 0; i < fired.size(); ++i) {
            SCOPED_TRACE("fireball " + std::to_string(i + 1));
            EXPECT_NEAR(fired[i]->direction.x, c.directions[i].x, 1e-5);
            EXPECT_NEAR(fired[i]->direction.y, c.directions[i].y, 1e-5);
            // Nose (local up) along the flight, leaving from the launcher.
            const Vec2 nose = upAxis(fired[i]->transform().rotation());
            EXPECT_NEAR(nose.x, c.directions[i].x, 1e-4);
            EXPECT_NEAR(nose.y, c.directions[i].y, 1e-4);
            const Vec2 at = fired[i]->transform().position().xy();
            EXPECT_NEAR(engine::distance(at, {2, 1}), 4.0f * kStep, 1e-4);
        }
    }
}

// Volleys at 0, 0.5, 1.0 ... seconds of game time; none while time stands
// still, and the launcher picks up again when it runs.
TEST(ShootFireballs, FiresOnItsIntervalOfGameTimeAndNotAtTimeScaleZero) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, flighttest::level(farPlayer(), launcher({0, 0}, 2, 0.5f)));
    auto volleys = [&] { return static_cast<int>(fireballs(*g).size()) / 2; };
    g->frame();
    EXPECT_EQ(volleys(), 1);
    g->frames(20);  // 0.42 s
    EXPECT_EQ(volleys(), 1);
    g->frames(5);  // 0.52 s
    EXPECT_EQ(volleys(), 2);

    g->world().time().timeScale = 0.0f;
    const Vec2 before = fireballs(*g)[0]->transform().position().xy();
    g->frames(200);
    EXPECT_EQ(volleys(), 2);
    EXPECT_EQ(fireballs(*g)[0]->transform().position().xy(), before);  // nothing flies either

    g->world().time().timeScale = 1.0f;
    g->frames(23);  // 0.98 s of game time
    EXPECT_EQ(volleys(), 2);
    g->frames(3);
    EXPECT_EQ(volleys(), 3);
}

// Speed 4 for the default 5 s: 20 units, then the fireball is gone.
TEST(Fireball, FliesStraightForItsLifetimeThenGoes) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, flighttest::level(farPlayer(), launcher({0, 0}, 1, 100)));
    g->frame();
    engine::Ref<Fireball> f = fireballs(*g).at(0);
    g->frames(248);  // 4.98 s since its first frame, 249 frames of flight
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->transform().position().x, 4.0f * kStep * 249, 1e-3);
    EXPECT_NEAR(f->transform().position().y, 0.0f, 1e-5);
    g->frames(2);
    EXPECT_FALSE(f);
}

TEST(Fireball, WithoutADirectionItStaysPutTurnedAQuarterClockwise) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, flighttest::level(farPlayer(), R"(,
        { "name": "Stray", "template": "templates/Fireball", "position": [1, 2] })"));
    g->frames(50);
    engine::Object& f = *g->world().find("Stray");
    EXPECT_EQ(f.transform().position().xy(), Vec2(1, 2));
    EXPECT_FLOAT_EQ(f.transform().rotation(), -90.0f);
}

// The player's object ends on a fireball: the template's "Obstacle" tag.
TEST(Fireball, ThePlayerMeetingOneIsDestroyed) {
    auto g = flighttest::makeGame();
    flighttest::PlayerSetup p;
    p.position = {3, 0};
    flighttest::loadText(*g, flighttest::level(p, launcher({0, 0}, 1, 100)));
    g->frames(60);
    EXPECT_EQ(g->world().findObjectOfType<PlayerMovement>(), nullptr);
    EXPECT_EQ(flighttest::countNamed(g->world(), "PlanetExplosion"), 1);
}

// ---------------------------------------------------------------- missiles

namespace {

// A missile placed in the scene, heading `rotation` degrees, homing on the
// player (or flying straight with a turning gain of 0).
std::string missile(Vec2 at, float rotation, float speed, float rotationSpeed,
                    const std::string& tag = "Obstacle", float liveTime = 10) {
    return R"(, { "name": "Missile", "template": "templates/Missile", "tag": ")" + tag +
           R"(", "position": [)" + num(at.x) + "," + num(at.y) + R"(], "rotation": )" + num(rotation) +
           R"(, "overrides": { ".": { "Missile": {
               "explosionParticlesPrefab": "templates/MissileExplosion", "speed": )" + num(speed) +
           R"(, "rotationSpeed": )" + num(rotationSpeed) + R"(, "liveTime": )" + num(liveTime) +
           " } } } }";
}

}  // namespace

TEST(Missile, TurnsBySineOfTheAngleToTheTarget) {
    struct Case {
        const char* name;
        Vec2 player;
        float turn;  // the sine, counter-clockwise positive
    };
    // The missile at the origin nose up (+y).
    const Case cases[] = {
        {"straight ahead", {0, 6}, 0},
        {"straight behind", {0, -6}, 0},
        {"90 degrees left", {-6, 0}, 1},
        {"90 degrees right", {6, 0}, -1},
        {"45 degrees left", {-6, 6}, 0.70710678f},
    };
    const float gain = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = flighttest::makeGame();
        flighttest::PlayerSetup p;
        p.position = c.player;
        flighttest::loadText(*g, flighttest::level(p, missile({0, 0}, 0, 1, gain)));
        g->frame();
        Missile* m = missiles(*g).at(0);
        auto* rb = m->object().getComponent<engine::Rigidbody>();
        EXPECT_NEAR(rb->angularVelocity(), c.turn * gain * kStep, 1e-3);
        EXPECT_NEAR(m->transform().rotation(), c.turn * gain * kStep * kStep, 1e-4);
        // Forward along the nose it had in the step.
        EXPECT_NEAR(m->transform().position().y, 1.0f * kStep, 1e-5);
    }
}

// A player flying a circle: the missile never turns faster than its gain
// allows, closes in, and explodes on the planet, which its "Obstacle" tag
// destroys.
TEST(Missile, ChasesAMovingPlayerWithinItsTurnRateAndExplodesOnThePlanet) {
    auto g = flighttest::makeGame();
    flighttest::PlayerSetup p;
    p.position = {0, 3};
    const float gain = 6000;  // 120 degrees per second at most
    flighttest::loadText(*g, flighttest::level(p, missile({-4, -3}, -90, 3, gain)));
    engine::Ref<PlayerMovement> pm = g->world().findObjectOfType<PlayerMovement>();
    engine::Ref<Missile> m = missiles(*g).at(0);
    float last = m->transform().rotation();
    const float maxTurn = gain * kStep * kStep;  // degrees per step
    int steps = 0;
    for (; steps < 500 && m; ++steps) {
        const float t = steps * kStep;
        if (pm) pm->setNewPos({3.0f * std::cos(0.8f * t) - 3.0f, 3.0f * std::sin(0.8f * t) + 3.0f});
        g->frame();
        if (!m) break;
        float turned = m->transform().rotation() - last;
        while (turned > 180) turned -= 360;
        while (turned < -180) turned += 360;
        ASSERT_LE(std::fabs(turned), maxTurn + 1e-3) << "step " << steps;
        last = m->transform().rotation();
    }
    EXPECT_FALSE(m) << "the missile never reached the player";
    EXPECT_GT(steps, 50);
    EXPECT_FALSE(pm);
    EXPECT_EQ(flighttest::countNamed(g->world(), "MissileExplosion"), 1);
    // The hit leaves its explosion in the scene for good.
    g->frames(700);
    EXPECT_EQ(flighttest::countNamed(g->world(), "MissileExplosion"), 1);
}

// Flying straight through a body tagged `tag`: only the planet ("Player")
// sets it off; a moon and anything else are passed through.
TEST(Missile, ExplodesOnThePlanetButNotOnAMoon) {
    struct Case {
        const char* tag;
        bool explodes;
    };
    for (const Case c : {Case{"Player", true}, Case{"Moon", false}, Case{"Untagged", false}}) {
        SCOPED_TRACE(c.tag);
        auto g = flighttest::makeGame();
        // An untagged missile, so the body it meets is not harmed by it.
        flighttest::loadText(*g, flighttest::level(farPlayer(), missile({0, 0}, 0, 5, 0, "Untagged") +
            R"(, { "name": "Body", "tag": ")" + c.tag + R"(", "position": [0, 2],
                   "components": [ { "type": "Rigidbody", "gravityScale": 0 },
                                   { "type": "CircleCollider", "radius": 0.3 } ] })"));
        engine::Ref<Missile> m = missiles(*g).at(0);
        g->frames(40);  // 0.8 s: 4 units, through the body
        EXPECT_EQ(!m, c.explodes);
        EXPECT_EQ(flighttest::countNamed(g->world(), "MissileExplosion"), c.explodes ? 1 : 0);
        if (m) {
            EXPECT_GT(m->transform().position().y, 3.0f);
        }
    }
}

// The player's own moon is a collider on the planet's body (the moon has
// none of its own), so what counts is the tag of the collider's object,
// not of the body's: the missile passes through the moon in its way and
// goes off on the planet behind it.
TEST(Missile, PassesThroughThePlayersOwnMoonAndExplodesOnThePlanetBehindIt) {
    auto g = flighttest::makeGame();
    flighttest::PlayerSetup p;
    p.position = {0, 4};
    p.moons = R"({ "template": "templates/Moon", "name": "Moon 1", "position": [0, -2] })";
    // Untagged, so neither the moon nor the planet is harmed by the touch.
    flighttest::loadText(*g, flighttest::level(p, missile({0, 0}, 0, 5, 0, "Untagged")));
    engine::Ref<Missile> m = missiles(*g).at(0);
    g->frames(25);  // 0.5 s: 2.5 units, through the moon at y = 2
    ASSERT_TRUE(m) << "the missile went off on the moon";
    EXPECT_GT(m->transform().position().y, 2.3f);
    EXPECT_EQ(flighttest::countNamed(g->world(), "MissileExplosion"), 0);
    g->frames(15);  // 0.8 s: 4 units, on the planet at y = 4
    EXPECT_FALSE(m);
    EXPECT_EQ(flighttest::countNamed(g->world(), "MissileExplosion"), 1);
}

// At the end of its lifetime the missile goes and leaves its explosion,
// which goes 10 seconds later; a stopped clock stops the lifetime too.
TEST(Missile, EndsAfterItsLifetimeWithAnExplosionThatGoesTenSecondsLater) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, flighttest::level(farPlayer(), missile({0, 0}, 0, 1, 0, "Obstacle", 1)));
    engine::Ref<Missile> m = missiles(*g).at(0);
    g->frames(45);
    g->world().time().timeScale = 0.0f;
    g->frames(300);
    EXPECT_TRUE(m);
    g->world().time().timeScale = 1.0f;
    g->frames(4);
    ASSERT_TRUE(m);
    g->frames(2);
    EXPECT_FALSE(m);
    EXPECT_EQ(flighttest::countNamed(g->world(), "MissileExplosion"), 1);
    g->frames(495);  // 9.9 s
    EXPECT_EQ(flighttest::countNamed(g->world(), "MissileExplosion"), 1);
    g->frames(10);
    EXPECT_EQ(flighttest::countNamed(g->world(), "MissileExplosion"), 0);
}

// With the player gone a missile wanders about the origin until it expires.
TEST(Missile, WithoutAPlayerItSteersForPointsNearTheOrigin) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, flighttest::level(farPlayer(), missile({8, 0}, 0, 3, 20000, "Untagged")));
    g->world().destroy(g->world().findObjectOfType<PlayerMovement>()->object());
    engine::Ref<Missile> m = missiles(*g).at(0);
    g->frames(300);
    ASSERT_TRUE(m);
    EXPECT_LT(m->transform().position().xy().magnitude(), 4.0f);
}

// ---------------------------------------------------------------- spawners

namespace {

std::string spawner(const std::string& timing, const std::string& positions = "[]") {
    return R"(, { "name": "Spawner", "position": [-6, 0],
        "components": [ { "type": "MissilesSpawner", "missiles": ["templates/Missile"],
                          "spawnPositions": )" + positions + ", " + timing + R"( } ] },
      { "name": "Pad A", "position": [0, -5] }, { "name": "Pad B", "position": [0, 5] })";
}

}  // namespace

// The first missile on the spawner's first frame, from the spawner itself
// when it has no launch points, turned to the line to the player with no
// quarter-turn offset: it sets off sideways.
TEST(MissilesSpawner, LaunchesAtOnceFromItselfTurnedAlongTheLineToThePlayer) {
    auto g = flighttest::makeGame();
    flighttest::PlayerSetup p;
    p.position = {-6, 6};
    flighttest::loadText(*g, flighttest::level(p, spawner(R"("isTimeConst": true, "constantTime": 5)")));
    g->frame();
    const auto ms = missiles(*g);
    ASSERT_EQ(ms.size(), 1u);
    // 90 degrees (straight up to the player), so the nose points along -x;
    // at most one step flown and turned since.
    const Missile& m = *ms[0];
    EXPECT_NEAR(m.transform().rotation(), 90.0f, 9000.0f * kStep * kStep + 1e-3);
    EXPECT_LE(m.transform().position().x, -6.0f);
    EXPECT_GE(m.transform().position().x, -6.0f - 3.2f * kStep - 1e-4);
    EXPECT_NEAR(m.transform().position().y, 0.0f, 1e-3);
}

// Each wait is drawn anew from [minTime, maxTime]; each missile leaves from
// one of the launch points, picked at random.
TEST(MissilesSpawner, RandomIntervalsFromRandomLaunchPoints) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, flighttest::level(farPlayer(),
        spawner(R"("isTimeConst": false, "minTime": 0.3, "maxTime": 0.9)", R"(["Pad A", "Pad B"])")));
    std::vector<engine::Ref<Missile>> known;
    std::vector<int> births;
    int fromA = 0, fromB = 0;
    for (int f = 1; f <= 1000; ++f) {
        g->frame();
        for (Missile* m : missiles(*g)) {
            bool old = false;
            for (const auto& k : known) old = old || k.get() == m;
            if (old) continue;
            known.emplace_back(m);
            births.push_back(f);
            const Vec2 at = m->transform().position().xy();
            if (engine::distance(at, {0, -5}) < 0.1f) ++fromA;
            if (engine::distance(at, {0, 5}) < 0.1f) ++fromB;
        }
    }
    ASSERT_GT(births.size(), 20u);
    EXPECT_EQ(fromA + fromB, static_cast<int>(births.size()));
    EXPECT_GT(fromA, 3);
    EXPECT_GT(fromB, 3);
    int shortest = 1000, longest = 0;
    for (std::size_t i = 1; i < births.size(); ++i) {
        const int gap = births[i] - births[i - 1];
        shortest = std::min(shortest, gap);
        longest = std::max(longest, gap);
    }
    // 15 to 45 frames of 0.02 s, give or take the frame a wait ends in.
    EXPECT_GE(shortest, 15);
    EXPECT_LE(longest, 46);
    EXPECT_GT(longest - shortest, 10);
}

TEST(MissilesSpawner, AConstantIntervalOfGameTime) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, flighttest::level(farPlayer(), spawner(R"("isTimeConst": true, "constantTime": 0.5)")));
    g->frames(51);  // launches at 0, 0.5 and 1.0 s
    EXPECT_EQ(missiles(*g).size(), 3u);
    g->world().time().timeScale = 0.0f;
    g->frames(100);
    EXPECT_EQ(missiles(*g).size(), 3u);
}

TEST(MissilesSpawner, LaunchesNothingWithoutAPlayer) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, flighttest::level(farPlayer(), spawner(R"("isTimeConst": true, "constantTime": 0.2)")));
    g->frame();
    EXPECT_EQ(missiles(*g).size(), 1u);
    g->world().destroy(g->world().findObjectOfType<PlayerMovement>()->object());
    g->frames(100);
    EXPECT_EQ(missiles(*g).size(), 1u);
}
