// The anti-obstacle rocket: its aiming overlay, its flight and its blast.
#include "game/boosters/Rocket.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/store/Store.h"
#include "game/boosters/BoostersManager.h"
#include "game/boosters/RocketBoosterManager.h"
#include "game/flight/InputManager.h"
#include "game/flight/PlayerMovement.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"
#include "tests/game/boosters/BoosterScenes.h"

using engine::Vec2;

namespace {

BoostersManager& boosters(engine::Game& g) { return *g.world().findObjectOfType<BoostersManager>(); }
RocketBoosterManager* overlay(engine::Game& g) { return g.world().findObjectOfType<RocketBoosterManager>(); }
int rocketsInStock(engine::Game& g) { return g.store().getInt(FileNames::numberOfAntiObsRockets); }

bool explosionHeard() {
    GameManager* gm = GameManager::get();
    return gm && !gm->sounds.empty() && gm->sounds[0].AS && gm->sounds[0].AS->isPlaying();
}

// A static rock of the level's kind (an obstacle in the hazards layer).
std::string rock(const std::string& name, Vec2 at) {
    return R"(, { "name": ")" + name + R"(", "tag": "Obstacle", "layer": "Hazards", "position": [)" +
           boosterstest::num(at.x) + ", " + boosterstest::num(at.y) + R"(],
        "components": [ { "type": "CircleCollider", "radius": 0.3 } ] })";
}

// The player at (-6, 3), out of the way unless a case puts it elsewhere.
std::unique_ptr<engine::Game> rocketLevel(const std::string& more, Vec2 player = {-6, 3}) {
    auto g = boosterstest::makeGame();
    flighttest::PlayerSetup p;
    p.position = player;
    flighttest::loadText(*g, flighttest::level(p, boosterstest::manager() + more));
    g->store().setInt(FileNames::numberOfAntiObsRockets, 2);
    g->frame();
    return g;
}

// Opens the overlay, aims at `target` and launches; frames until the rocket
// is gone (at most 10 s), the number run or -1.
int fly(engine::Game& g, Vec2 target) {
    boosters(g).activateAntiObsRocket();
    g.frame();
    RocketBoosterManager* o = overlay(g);
    EXPECT_NE(o, nullptr);
    if (!o) return -1;
    // Held over the panel at the target's screen place.
    flighttest::push(engine::PointerEvent::Kind::Down, target);
    g.frame();
    flighttest::push(engine::PointerEvent::Kind::Up, target);
    g.frame();
    EXPECT_NEAR(o->aim().x, target.x, 1e-2);
    EXPECT_NEAR(o->aim().y, target.y, 1e-2);
    o->sendRocket();
    g.frame();
    engine::Ref<Rocket> r = g.world().findObjectOfType<Rocket>();
    EXPECT_TRUE(r);
    for (int f = 1; f <= 500; ++f) {
        g.frame();
        if (!r) return f;
    }
    return -1;
}

}  // namespace

// The blast takes what is inside its trigger when the rocket arrives, and
// nothing else; the particles and "Explosion" go off either way.
TEST(Rocket, DestroysTheObstaclesInsideItsBlastAndNothingOutside) {
    auto g = rocketLevel(rock("Near 1", {2.5f, 1}) + rock("Near 2", {3.5f, 0}) +
                         rock("Far", {5.5f, 1}) + rock("Below", {3, -2.0f}));
    const int frames = fly(*g, {3, 1});
    ASSERT_GT(frames, 0) << "the rocket never arrived";
    EXPECT_EQ(g->world().find("Near 1"), nullptr);
    EXPECT_EQ(g->world().find("Near 2"), nullptr);
    EXPECT_NE(g->world().find("Far"), nullptr);
    // Passed on the way up, out of the blast by the time it went off.
    EXPECT_NE(g->world().find("Below"), nullptr);
    EXPECT_EQ(flighttest::countNamed(g->world(), "RocketBlast"), 1);
    EXPECT_TRUE(explosionHeard());
    EXPECT_NE(g->world().findObjectOfType<PlayerMovement>(), nullptr);
    EXPECT_EQ(rocketsInStock(*g), 1);
}

TEST(Rocket, InEmptySpaceItExplodesThereAndDestroysNothing) {
    auto g = rocketLevel(rock("Far", {-2, -3}));
    const int frames = fly(*g, {1, 2});
    ASSERT_GT(frames, 0);
    EXPECT_NE(g->world().find("Far"), nullptr);
    engine::Object* blast = g->world().find("RocketBlast");
    ASSERT_NE(blast, nullptr);
    EXPECT_LE(engine::distance(blast->transform().position().xy(), {1, 2}), 0.05f);
    EXPECT_TRUE(explosionHeard());
}

// The player inside the blast: the game-over sequence runs once, the
// player and the rocks caught with it go, and the rocket does not play the
// explosion a second time (which would stop it).
TEST(Rocket, ThePlayerCaughtInTheBlastLosesTheLevel) {
    auto g = rocketLevel(rock("Near", {2.5f, 2.5f}), {3.5f, 2});
    ASSERT_GT(fly(*g, {3, 2}), 0);
    EXPECT_EQ(g->world().findObjectOfType<PlayerMovement>(), nullptr);
    EXPECT_EQ(g->world().find("Near"), nullptr);
    EXPECT_EQ(flighttest::countNamed(g->world(), "PlanetExplosion"), 1);
    engine::Object* over = nullptr;
    g->world().walk(true, [&](engine::Object& o) {
        if (o.name() == "gameOverCanvas") over = &o;
        return over == nullptr;
    });
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(over->activeSelf());
    EXPECT_TRUE(explosionHeard());
}

// An obstacle that moves out of the blast before the arrival is spared.
TEST(Rocket, AMovingObstacleThatLeftBeforeTheArrivalIsSpared) {
    auto g = rocketLevel(R"(, { "name": "Runner", "tag": "Obstacle", "layer": "Hazards", "position": [3, 1],
        "components": [ { "type": "Rigidbody", "bodyType": "Kinematic", "gravityScale": 0 },
                        { "type": "CircleCollider", "radius": 0.3, "isTrigger": true },
                        { "type": "Fireball", "direction": [1, 0], "speed": 1.5, "lifeTime": 60 } ] })");
    ASSERT_GT(fly(*g, {3, 1}), 0);
    EXPECT_NE(g->world().find("Runner"), nullptr);
}

// Each press opens an overlay and takes a rocket, even with one open.
TEST(BoostersManager, EachRocketPressOpensAnOverlayAndTakesARocket) {
    auto g = rocketLevel("");
    boosters(*g).activateAntiObsRocket();
    boosters(*g).activateAntiObsRocket();
    EXPECT_EQ(g->world().findObjectsOfType<RocketBoosterManager>().size(), 2u);
    EXPECT_EQ(rocketsInStock(*g), 0);
}

// Without a drag the rocket aims under the pointer's first place (the
// screen's centre); a drag off the panel leaves the aim where it was, one
// over it moves it.
TEST(RocketBoosterManager, TheAimFollowsAHeldPointerOnlyOverThePointerPanel) {
    auto g = rocketLevel("");
    boosters(*g).activateAntiObsRocket();
    g->frame();
    RocketBoosterManager* o = overlay(*g);
    ASSERT_NE(o, nullptr);
    EXPECT_NEAR(o->aim().x, 0.0f, 1e-2);
    EXPECT_NEAR(o->aim().y, 0.0f, 1e-2);

    // The bottom strip holds the launch control, outside the panel.
    const Vec2 offPanel{-7, -5};
    flighttest::push(engine::PointerEvent::Kind::Down, offPanel);
    g->frame();
    flighttest::push(engine::PointerEvent::Kind::Move, {2, -5});
    g->frame();
    EXPECT_NEAR(o->aim().x, 0.0f, 1e-2);
    EXPECT_NEAR(o->aim().y, 0.0f, 1e-2);
    flighttest::push(engine::PointerEvent::Kind::Move, {2.5f, 1.5f});
    g->frame();
    EXPECT_NEAR(o->aim().x, 2.5f, 1e-2);
    EXPECT_NEAR(o->aim().y, 1.5f, 1e-2);
    flighttest::push(engine::PointerEvent::Kind::Up, {2.5f, 1.5f});
    g->frame();
    // Released: a pointer that is not held moves nothing.
    flighttest::push(engine::PointerEvent::Kind::Move, {-1, -1});
    g->frame();
    EXPECT_NEAR(o->aim().x, 2.5f, 1e-2);

    g->world().time().timeScale = 0.3f;
    o->sendRocket();
    g->frame();
    EXPECT_EQ(overlay(*g), nullptr);
    EXPECT_EQ(g->world().time().timeScale, 1.0f);
    Rocket* r = g->world().findObjectOfType<Rocket>();
    ASSERT_NE(r, nullptr);
    // Set off from below the view, nose up.
    EXPECT_LT(r->transform().position().y, -5.4f);
}

// The hazards level played as a player would: the HUD's shield button
// shields both moons and then greys out, the rocket button opens the
// overlay, a drag aims and LAUNCH sends the rocket at the aimed point.
TEST(Boosters, UsedFromTheHudInTheHazardsLevel) {
    auto g = boosterstest::makeGame();
    std::ifstream in(std::string(MOONWAKE_TEST_DATA) + "/../hazards/levels/HazardsLevel.json");
    std::stringstream text;
    text << in.rdbuf();
    flighttest::loadText(*g, text.str(), "Hazards level");
    g->store().setInt(FileNames::numberOfMoonShields, 5);
    g->store().setInt(FileNames::numberOfAntiObsRockets, 1);
    // The hazards stay out of it, so the level is not lost (and restarted)
    // while the rocket flies: the spawner before its first missile, the
    // launcher after its first ring, which passes wide of the player.
    g->world().find("Missiles Spawner")->setActive(false);
    g->world().find("Fireball Launcher")->setActive(false);
    std::string err;
    auto script = engine::ScriptedInput::parse(
        "2 tap 1520 199\n"    // shield
        "6 tap 1520 199\n"    // shield
        "10 tap 1520 199\n"   // every moon shielded: the button is off
        "14 tap 1776 199\n"   // rocket
        "20 drag 10 900 500 1300 700\n"
        "40 tap 960 85\n",    // LAUNCH
        "hud input", err);
    ASSERT_TRUE(script) << err;
    g->input()->setScript(script);
    g->frames(18);
    EXPECT_EQ(g->world().findAllWithTag("Shield").size(), 2u);
    EXPECT_EQ(g->store().getInt(FileNames::numberOfMoonShields), 3);
    EXPECT_EQ(g->store().getInt(FileNames::numberOfAntiObsRockets), 0);
    ASSERT_NE(overlay(*g), nullptr);
    g->frames(20);
    RocketBoosterManager* o = overlay(*g);
    ASSERT_NE(o, nullptr);
    const Vec2 aimed = o->aim();
    // The drag aimed; it did not fly the player.
    PlayerMovement* pm = g->world().findObjectOfType<PlayerMovement>();
    ASSERT_NE(pm, nullptr);
    EXPECT_NEAR(pm->target().x, -6.0f, 1e-3);
    EXPECT_NEAR(pm->target().y, 0.0f, 1e-3);
    g->frames(5);
    EXPECT_EQ(overlay(*g), nullptr);
    Rocket* r = g->world().findObjectOfType<Rocket>();
    ASSERT_NE(r, nullptr);
    // It flies to the aimed point and goes off there.
    engine::Ref<Rocket> flying = r;
    for (int f = 0; f < 400 && flying; ++f) g->frame();
    ASSERT_FALSE(flying);
    engine::Object* blast = g->world().find("RocketBlast");
    ASSERT_NE(blast, nullptr);
    EXPECT_LE(engine::distance(blast->transform().position().xy(), aimed), 0.06f);
    EXPECT_GT(aimed.x, -2.0f);  // the drag's end, right of the level's start
    // Steering is back once the overlay is gone.
    EXPECT_TRUE(g->world().findObjectOfType<InputManager>()->enabled());
}

// On the keys: the arrows move the aim (and the pointer widget) at the
// keys' speed, and Enter then presses the launch.
TEST(RocketBoosterManager, TheKeysAimAndLaunch) {
    auto g = rocketLevel("");
    boosters(*g).activateAntiObsRocket();
    g->frame();
    RocketBoosterManager* o = overlay(*g);
    ASSERT_NE(o, nullptr);
    const Vec2 start = o->aim();
    std::string err;
    auto keys = [&](const std::string& text) {
        auto s = engine::ScriptedInput::parse(text, "keys", err);
        ASSERT_TRUE(s) << err;
        g->input()->setScript(s);
    };
    keys("0 key right 30\n0 key up 30\n");
    g->frames(40);
    EXPECT_GT(o->aim().x, start.x + 1.0f);
    EXPECT_GT(o->aim().y, start.y + 1.0f);
    const Vec2 aimed = o->aim();
    keys("0 key enter\n");
    g->frames(2);
    EXPECT_EQ(overlay(*g), nullptr) << "launched";
    Rocket* r = g->world().findObjectOfType<Rocket>();
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->aimedAt().x, aimed.x, 1e-3f);
    EXPECT_NEAR(r->aimedAt().y, aimed.y, 1e-3f);
}
