// Shields from the stock onto the moons, and what a shield does when an
// obstacle meets it.
#include "game/boosters/MoonShield.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/CircleCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/store/Store.h"
#include "game/boosters/BoostersManager.h"
#include "game/flight/PlayerMovement.h"
#include "game/hazards/Fireball.h"
#include "game/state/FileNames.h"
#include "tests/game/boosters/BoosterScenes.h"

using engine::Vec2;

namespace {

BoostersManager& boosters(engine::Game& g) { return *g.world().findObjectOfType<BoostersManager>(); }
int shieldsInStock(engine::Game& g) { return g.store().getInt(FileNames::numberOfMoonShields); }

std::string twoMoonLevel(const std::string& more = "") {
    flighttest::PlayerSetup p;
    p.moons = boosterstest::moon("Moon 1", {1.5f, 0}) + ", " + boosterstest::moon("Moon 2", {-1.5f, 0});
    return flighttest::level(p, boosterstest::manager() + more);
}

engine::Object* shieldOn(engine::Game& g, const char* moon) {
    engine::Object* m = g.world().find(moon);
    return m ? m->findChild("Moon Shield") : nullptr;
}

}  // namespace

// Two moons and three shields: the first press shields the first moon, the
// second the second, and a third finds every moon shielded and takes nothing.
TEST(BoostersManager, ShieldsGoToTheMoonsInOrderAndStopAtTheLast) {
    auto g = boosterstest::makeGame();
    flighttest::loadText(*g, twoMoonLevel());
    g->store().setInt(FileNames::numberOfMoonShields, 3);
    boosters(*g).activateShield();  // before its first frame: no moons known yet
    EXPECT_EQ(shieldsInStock(*g), 3);
    g->frame();

    boosters(*g).activateShield();
    ASSERT_NE(shieldOn(*g, "Moon 1"), nullptr);
    EXPECT_EQ(shieldOn(*g, "Moon 2"), nullptr);
    EXPECT_EQ(shieldsInStock(*g), 2);
    // Made where its moon is, and it goes with it.
    EXPECT_EQ(shieldOn(*g, "Moon 1")->transform().position().xy(), Vec2(1.5f, 0));

    boosters(*g).activateShield();
    ASSERT_NE(shieldOn(*g, "Moon 2"), nullptr);
    EXPECT_EQ(shieldsInStock(*g), 1);

    boosters(*g).activateShield();
    EXPECT_EQ(shieldsInStock(*g), 1);
    EXPECT_EQ(g->world().findAllWithTag("Shield").size(), 2u);

    g->frame();
    // The shield found its moon: the moon's collider is a trigger under it.
    const MoonShield* s = shieldOn(*g, "Moon 1")->getComponent<MoonShield>();
    EXPECT_EQ(s->moon.get(), g->world().find("Moon 1"));
    EXPECT_TRUE(g->world().find("Moon 1")->getComponent<engine::CircleCollider>()->isTrigger);
}

TEST(BoostersManager, WithNoMoonsTheShieldButtonDoesNothing) {
    auto g = boosterstest::makeGame();
    flighttest::loadText(*g, flighttest::level({}, boosterstest::manager()));
    g->store().setInt(FileNames::numberOfMoonShields, 2);
    g->frame();
    boosters(*g).activateShield();
    EXPECT_EQ(shieldsInStock(*g), 2);
    EXPECT_TRUE(g->world().findAllWithTag("Shield").empty());
}

namespace {

// A fireball crossing Moon 1's place from below, wide of the planet; at
// speed 4 one starting at y = -3 reaches the moon in about 0.75 s.
std::string fireballAtMoon(const std::string& name = "Shot", float startY = -3) {
    return R"(, { "name": ")" + name + R"(", "template": "templates/Fireball", "position": [1.5, )" +
           boosterstest::num(startY) + R"(],
                  "overrides": { ".": { "Fireball": { "direction": [0, 1], "lifeTime": 30 } } } })";
}

struct ShieldScene {
    std::unique_ptr<engine::Game> g = boosterstest::makeGame();
    engine::Object* moon = nullptr;
    engine::Ref<engine::Object> shield;
    explicit ShieldScene(const std::string& more, bool shielded = true) {
        flighttest::loadText(*g, twoMoonLevel(more));
        g->store().setInt(FileNames::numberOfMoonShields, 1);
        g->frame();
        moon = g->world().find("Moon 1");
        if (shielded) boosters(*g).activateShield();
        shield = shieldOn(*g, "Moon 1");
    }
    engine::CircleCollider& moonCol() const { return *moon->getComponent<engine::CircleCollider>(); }
    float moonAlpha() const { return moon->getComponent<engine::SpriteRenderer>()->getColor().a; }
    bool playerAlive() const { return g->world().findObjectOfType<PlayerMovement>() != nullptr; }
    // Frames until the shield breaks, at most `limit`.
    int untilBroken(int limit) {
        for (int f = 1; f <= limit; ++f) {
            g->frame();
            if (shield && shield->getComponent<MoonShield>()->broken()) return f;
        }
        return -1;
    }
};

}  // namespace

// Without a shield the fireball meeting the moon ends the level; with one
// the shield breaks, the moon lets the fireball through and blinks for the
// protection time, and then is solid and opaque again with the shield gone.
TEST(MoonShield, AbsorbsOneObstacleThenTheMoonBlinksWithoutAColliderForThreeSeconds) {
    {
        ShieldScene bare(fireballAtMoon(), false);
        bare.g->frames(100);
        EXPECT_FALSE(bare.playerAlive()) << "the unshielded moon should have been hit";
    }
    ShieldScene s(fireballAtMoon());
    ASSERT_TRUE(s.shield);
    ASSERT_GT(s.untilBroken(100), 0);
    auto* shield = s.shield->getComponent<MoonShield>();
    EXPECT_FALSE(shield->shieldSRen->enabled());
    EXPECT_FALSE(shield->shieldCol->enabled());
    EXPECT_FALSE(s.moonCol().enabled());
    EXPECT_EQ(flighttest::countNamed(s.g->world(), "ShieldBreak"), 1);
    engine::Ref<engine::Object> shot = s.g->world().find("Shot");
    EXPECT_TRUE(shot) << "obstacles are not harmed by the shield";

    float lowest = 1, highest = 0;
    for (int f = 0; f < 145; ++f) {  // 2.9 s
        s.g->frame();
        ASSERT_TRUE(s.playerAlive()) << "frame " << f;
        ASSERT_FALSE(s.moonCol().enabled());
        lowest = std::min(lowest, s.moonAlpha());
        highest = std::max(highest, s.moonAlpha());
    }
    EXPECT_LT(lowest, 0.05f);
    EXPECT_GT(highest, 0.95f);
    EXPECT_TRUE(s.shield);

    s.g->frames(8);
    EXPECT_FALSE(s.shield);
    EXPECT_TRUE(s.moonCol().enabled());
    EXPECT_FALSE(s.moonCol().isTrigger);
    EXPECT_EQ(s.moonAlpha(), 1.0f);
    EXPECT_TRUE(s.playerAlive());
    // The break's effect goes 10 s after it was made.
    s.g->frames(340);
    EXPECT_EQ(flighttest::countNamed(s.g->world(), "ShieldBreak"), 1);
    s.g->frames(20);
    EXPECT_EQ(flighttest::countNamed(s.g->world(), "ShieldBreak"), 0);
}

// Three fireballs up the moon's column: the first breaks the shield, the
// second passes the moon while it is protected, and the third, after the
// protection, meets a solid moon with no shield and ends the level. One
// shield, one obstacle.
TEST(MoonShield, AbsorbsExactlyOneObstacle) {
    ShieldScene s(fireballAtMoon("Shot 1", -3) + fireballAtMoon("Shot 2", -9) + fireballAtMoon("Shot 3", -21));
    ASSERT_TRUE(s.shield);
    const int broke = s.untilBroken(100);
    ASSERT_GT(broke, 0);
    s.g->frames(150 - broke);  // 3 s from the start: Shot 2 has passed
    ASSERT_TRUE(s.playerAlive()) << "the protected moon was hit";
    EXPECT_GT(s.g->world().find("Shot 2")->transform().position().y, 1.0f);
    s.g->frames(100);  // 5 s: the protection is over and the shield gone
    ASSERT_TRUE(s.playerAlive());
    EXPECT_FALSE(s.shield);
    EXPECT_TRUE(s.moonCol().enabled());
    s.g->frames(50);  // 6 s: Shot 3 has reached the moon
    EXPECT_FALSE(s.playerAlive()) << "a spent shield absorbed a second obstacle";
    EXPECT_EQ(flighttest::countNamed(s.g->world(), "ShieldBreak"), 1);
}

// Time scale 0: the protection does not run out, the blinking goes on.
TEST(MoonShield, AtTimeScaleZeroTheProtectionWaitsWhileTheMoonBlinks) {
    ShieldScene s(fireballAtMoon());
    ASSERT_GT(s.untilBroken(100), 0);
    s.g->world().time().timeScale = 0.0f;
    std::vector<float> alphas;
    for (int f = 0; f < 400; ++f) {
        s.g->frame();
        alphas.push_back(s.moonAlpha());
    }
    EXPECT_TRUE(s.shield);
    EXPECT_FALSE(s.moonCol().enabled());
    // |cos| of a phase stepping 0.05 a frame: a period of about 63 frames.
    EXPECT_NE(alphas[10], alphas[11]);
    EXPECT_NEAR(alphas[100], alphas[163], 0.02f);
    s.g->world().time().timeScale = 1.0f;
    s.g->frames(155);
    EXPECT_FALSE(s.shield);
    EXPECT_TRUE(s.moonCol().enabled());
}

// Stars, the finish and other untagged things pass without breaking it.
TEST(MoonShield, ContactsWithThingsThatAreNoObstacleLeaveItIntact) {
    for (const char* tag : {"Star", "End", "Untagged"}) {
        SCOPED_TRACE(tag);
        ShieldScene s(std::string(R"(, { "name": "Thing", "tag": ")") + tag + R"(", "position": [1.5, -3],
            "components": [ { "type": "Rigidbody", "bodyType": "Kinematic", "gravityScale": 0 },
                            { "type": "CircleCollider", "radius": 0.2, "isTrigger": true },
                            { "type": "Fireball", "direction": [0, 1], "speed": 4 } ] })");
        EXPECT_EQ(s.untilBroken(100), -1);
        EXPECT_TRUE(s.shield);
        EXPECT_TRUE(s.shield->getComponent<MoonShield>()->shieldCol->enabled());
    }
}
