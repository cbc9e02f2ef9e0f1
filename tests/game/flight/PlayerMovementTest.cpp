// The movement law and the player's contacts, in small headless levels whose
// frames are exactly one physics step (0.02 s) long.
#include "game/flight/PlayerMovement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flight/InputManager.h"
#include "game/hazards/SphericalMovement.h"
#include "game/state/GameManager.h"
#include "tests/engine/core/SmoothDampReference.h"
#include "tests/fakes/FakeVibration.h"
#include "tests/game/flight/FlightScenes.h"

using engine::Vec2;
using Kind = engine::PointerEvent::Kind;

namespace {

PlayerMovement* playerOf(engine::Game& g) {
    return g.world().findObjectOfType<PlayerMovement>();
}

}  // namespace

TEST(PlayerMovement, WithoutInputOrWellsTheObjectStaysExactlyAtItsStart) {
    auto g = flighttest::makeGame();
    flighttest::PlayerSetup p;
    p.position = {-2.5f, 1.25f};
    flighttest::loadText(*g, flighttest::level(p));
    g->frames(120);
    PlayerMovement* pm = playerOf(*g);
    ASSERT_NE(pm, nullptr);
    const engine::Vec3 at = pm->transform().position();
    EXPECT_EQ(at.x, -2.5f);
    EXPECT_EQ(at.y, 1.25f);
    EXPECT_EQ(pm->target().x, -2.5f);
    EXPECT_EQ(pm->target().y, 1.25f);
}

// Frame by frame: the finger's world movement of frame n, capped at 0.8 and
// times 1.4, lands in the target in the physics step of frame n + 1, and the
// object takes one smooth-damp step of 0.02 s toward the target.
TEST(PlayerMovement, ADragMovesTheTargetAndTheObjectFollowsBySmoothDamp) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, flighttest::level({}));
    PlayerMovement* pm = playerOf(*g);
    ASSERT_NE(pm, nullptr);

    struct FrameInput {
        Kind kind;
        float fingerX;  // world x of the finger (the camera does not move)
        float addsToTarget;  // what this frame's drag adds, consumed next frame
    };
    const FrameInput script[] = {
        {Kind::Down, 0.0f, 0.0f},
        {Kind::Move, 0.5f, 0.7f},    // 0.5 x 1.4
        {Kind::Move, 1.0f, 0.7f},
        {Kind::Move, 3.0f, 1.12f},   // 2.0 capped at 0.8, x 1.4
        {Kind::Move, 3.25f, 0.35f},
        {Kind::Up, 3.25f, 0.0f},     // the finger lifts: nothing more
    };
    Vec2 pos{}, vel{}, target{}, pending{};
    for (int frame = 0; frame < 16; ++frame) {
        const bool scripted = frame < static_cast<int>(std::size(script));
        if (scripted) flighttest::push(script[frame].kind, {script[frame].fingerX, 0.0f});
        g->frame();
        // The physics step consumed the previous frame's drag, then moved.
        target += pending;
        pos = reference::smoothDamp(pos, target, vel, 0.05f, 0.02f);
        pending = scripted ? Vec2{script[frame].addsToTarget, 0.0f} : Vec2{};

        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_NEAR(pm->target().x, target.x, 1e-5f);
        EXPECT_NEAR(pm->transform().position().x, pos.x, 2e-4f);
        EXPECT_NEAR(pm->transform().position().y, 0.0f, 1e-6f);
    }
    // Settles on the sum of the drags.
    g->frames(30);
    EXPECT_NEAR(pm->target().x, 2.87f, 1e-5f);
    EXPECT_NEAR(pm->transform().position().x, 2.87f, 1e-3f);
}

TEST(PlayerMovement, AWallStopsTheObjectAndDropsTheTargetBeyondIt) {
    auto g = flighttest::makeGame();
    // A wall on a kinematic body tagged like the level camera, 1.5 to the right.
    const std::string wall = R"(, { "name": "Walls", "tag": "MainCamera", "position": [0, 0],
        "components": [ { "type": "Rigidbody", "bodyType": "Kinematic" } ],
        "children": [ { "name": "Wall Right", "position": [2.0, 0],
          "components": [ { "type": "BoxCollider", "size": [0.4, 10] } ] } ] })";
    flighttest::loadText(*g, flighttest::level({}, wall));
    PlayerMovement* pm = playerOf(*g);
    ASSERT_NE(pm, nullptr);
    // Drag 6 units right over several frames.
    flighttest::push(Kind::Down, {0, 0});
    g->frame();
    for (int i = 1; i <= 10; ++i) {
        flighttest::push(Kind::Move, {0.6f * i, 0});
        g->frame();
    }
    flighttest::push(Kind::Up, {6.0f, 0});
    g->frames(30);
    const float x = pm->transform().position().x;
    EXPECT_LT(x, 1.8f - 0.3f + 0.02f) << "stopped by the wall's face";
    EXPECT_GT(x, 1.3f);
    EXPECT_TRUE(pm->touchingWall());
    // The part of the target the wall keeps out of reach is gone.
    EXPECT_NEAR(pm->target().x, x, 1e-4f);
    EXPECT_NEAR(pm->target().y, 0.0f, 1e-4f);

    // Dragging away frees the object, though the rule keeps eating the
    // target while the contact lasts, so it comes off the wall slowly.
    flighttest::push(Kind::Down, {0, 0});
    g->frame();
    flighttest::push(Kind::Move, {-0.5f, 0});
    g->frame();
    flighttest::push(Kind::Up, {-0.5f, 0});
    g->frames(20);
    EXPECT_LT(pm->transform().position().x, x - 0.05f);
    EXPECT_FALSE(pm->touchingWall());
    // Off the wall, a drag moves the target by its full length again.
    const float before = pm->target().x;
    flighttest::push(Kind::Down, {0, 0});
    g->frame();
    flighttest::push(Kind::Move, {-0.5f, 0});
    g->frame();
    flighttest::push(Kind::Up, {-0.5f, 0});
    g->frames(20);
    EXPECT_NEAR(pm->target().x, before - 0.7f, 1e-4f);
}

// A moon's collider belongs to the player's body: an obstacle it touches
// ends the run exactly as if the planet had touched it.
TEST(PlayerMovement, AMoonTouchingAnObstacleDestroysTheWholeObjectWithEffects) {
    fakes::FakeVibration vibration;
    auto g = flighttest::makeGame();
    flighttest::PlayerSetup p;
    p.moons = R"({ "name": "Moon 1", "tag": "Moon", "position": [1.0, 0],
                   "components": [ { "type": "CircleCollider", "radius": 0.15 },
                                   { "type": "SphericalMovement", "center": "Player",
                                     "rotationSpeedInRadians": 1.0 } ] },
                 { "name": "Moon 2", "tag": "Moon", "position": [-1.0, 0],
                   "components": [ { "type": "CircleCollider", "radius": 0.15 } ] },
                 { "name": "Moon 3", "tag": "Moon", "position": [0, -1.0], "active": false,
                   "components": [ { "type": "CircleCollider", "radius": 0.15 } ] })";
    // Just clear of moon 1 at the start; a short drag right brings them together.
    const std::string rock = R"(, { "name": "Rock", "tag": "Obstacle", "position": [1.6, 0],
        "components": [ { "type": "CircleCollider", "radius": 0.3 } ] })";
    flighttest::loadText(*g, flighttest::level(p, rock));
    g->frames(2);
    engine::Object* player = g->world().find("Player");
    ASSERT_NE(player, nullptr);
    engine::Ref<engine::Object> moon2 = g->world().find("Player")->findChild("Moon 2");
    Vec2 moon2At = moon2->transform().position().xy();
    EXPECT_FALSE(g->world().find("gameOverCanvas"));

    flighttest::push(Kind::Down, {0, 0});
    g->frame();
    flighttest::push(Kind::Move, {0.3f, 0});
    g->frame();
    flighttest::push(Kind::Up, {0.3f, 0});
    int frames = 0;
    while (moon2 && frames++ < 30) {
        moon2At = moon2->transform().position().xy();
        g->frame();
    }

    EXPECT_EQ(g->world().find("Player"), nullptr) << "the planet goes with its moon";
    engine::Object* over = g->world().find("gameOverCanvas");
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(over->activeSelf());
    // One effect per active moon (moon 3 is inactive), one at the planet.
    EXPECT_EQ(flighttest::countNamed(g->world(), "MoonExplosion"), 2);
    EXPECT_EQ(flighttest::countNamed(g->world(), "PlanetExplosion"), 1);
    bool atMoon2 = false;
    g->world().walk(false, [&](engine::Object& o) {
        if (o.name() == "MoonExplosion" &&
            engine::distance(o.transform().position().xy(), moon2At) < 0.1f)
            atMoon2 = true;
        return true;
    });
    EXPECT_TRUE(atMoon2) << "an effect where moon 2 was";
    EXPECT_EQ(vibration.calls, std::vector<int>{150});
}

TEST(PlayerMovement, AfterTheFinishSwipesNoLongerMoveTheTargetButWellsStillDo) {
    auto g = flighttest::makeGame();
    flighttest::PlayerSetup p;
    p.moons = R"({ "name": "Moon 1", "tag": "Moon", "position": [0.8, 0],
                   "components": [ { "type": "SphericalMovement", "center": "Player",
                                     "rotationSpeedInRadians": 2.0 } ] })";
    const std::string objects = R"(
      , { "name": "Finish", "tag": "End", "position": [0.5, 0],
          "components": [ { "type": "CircleCollider", "radius": 0.2, "isTrigger": true } ] }
      , { "name": "Well", "position": [0, 3],
          "components": [ { "type": "AddGravity", "radius": 5, "constantGravity": true,
                            "gravityForce": 0.01, "constantOfGravity": 0 } ] })";
    flighttest::loadText(*g, flighttest::level(p, objects));
    g->frames(3);
    PlayerMovement* pm = playerOf(*g);
    ASSERT_NE(pm, nullptr);
    EXPECT_FALSE(pm->canMove());
    EXPECT_TRUE(g->world().find("levelCompletedCanvas"));
    EXPECT_EQ(g->world().find("Player")->findChild("Moon 1")->getComponent<SphericalMovement>(), nullptr)
        << "the moons stop circling";
    EXPECT_EQ(flighttest::countNamed(g->world(), "PlanetExplosion"), 0);

    const Vec2 at = pm->transform().position().xy();
    const Vec2 target = pm->target();
    flighttest::push(Kind::Down, {0, 0});
    g->frame();
    for (int i = 1; i <= 5; ++i) {
        flighttest::push(Kind::Move, {0.4f * i, 0});
        g->frame();
    }
    // Six frames of the well's pull (0.01 straight up), no swipe at all.
    EXPECT_NEAR(pm->target().x, target.x, 1e-6f);
    EXPECT_NEAR(pm->target().y, target.y + 0.06f, 1e-5f);
    EXPECT_EQ(pm->transform().position().xy(), at) << "a stopped object does not move";
}

TEST(PlayerMovement, EndGameOnAStoppedObjectStillRunsTheWholeSequence) {
    fakes::FakeVibration vibration;
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, flighttest::level({}));
    g->frame();
    PlayerMovement* pm = playerOf(*g);
    ASSERT_NE(pm, nullptr);
    pm->isMovementEnabled(false);
    pm->endGame();
    g->frame();
    EXPECT_EQ(g->world().find("Player"), nullptr);
    EXPECT_TRUE(g->world().find("gameOverCanvas"));
    EXPECT_EQ(flighttest::countNamed(g->world(), "PlanetExplosion"), 1);
    EXPECT_EQ(vibration.calls, std::vector<int>{150});
}

TEST(PlayerMovement, WithoutAGameManagerTheScenesOwnSpriteAndEffectStay) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, flighttest::level({}));
    g->frame();
    PlayerMovement* pm = playerOf(*g);
    ASSERT_NE(pm, nullptr);
    auto* sr = pm->object().getComponent<engine::SpriteRenderer>();
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(sr->getSprite().path, "art/player/skin_3");
    EXPECT_EQ(pm->effectPrefabForPlanet.path, "templates/PlanetExplosion");
}

// The rocket's blast can call endGame in the frame a contact already did.
// The second call must not make the effects twice, and above all must not
// toggle the explosion sound the first call has just started back off.
TEST(PlayerMovement, ASecondEndGameInTheSameFrameChangesNothing) {
    fakes::FakeVibration vibration;
    auto g = flighttest::makeGame();
    const std::string manager = R"(, { "name": "GameManager", "components": [ { "type": "GameManager",
        "sounds": [ { "name": "Explosion", "audioClip": "audio/explosion" } ],
        "skins": [ { "image": "art/player/skin_0", "particleEffect": "templates/PlanetExplosion" } ] } ] })";
    flighttest::loadText(*g, flighttest::level({}, manager));
    g->frame();
    PlayerMovement* pm = playerOf(*g);
    ASSERT_NE(pm, nullptr);
    GameManager* gm = GameManager::get();
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->sounds.size(), 1u);
    ASSERT_TRUE(gm->sounds[0].AS);

    pm->endGame();
    pm->endGame();
    g->frame();
    EXPECT_EQ(g->world().find("Player"), nullptr);
    EXPECT_EQ(flighttest::countNamed(g->world(), "PlanetExplosion"), 1);
    EXPECT_EQ(vibration.calls, std::vector<int>{150});
    EXPECT_TRUE(gm->sounds[0].AS->isPlaying()) << "the explosion is heard";
}
