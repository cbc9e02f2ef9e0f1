/*
 * Runs one small headless level in which a short drag carries the player into a trigger and out at
 * a distant exit. The test first sees the camera's walls switched on, then steps frames until the
 * player's x gives the jump away. From that frame it checks target, walls and effects, and last
 * lets the object coast to rest.
 */
#include "game/flight/Teleport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/Collider.h"
#include "game/flight/CameraMovement.h"
#include "game/flight/PlayerMovement.h"
#include "tests/game/flight/FlightScenes.h"

using Kind = engine::PointerEvent::Kind;

TEST(Teleport, MovesObjectAndTargetToTheExitAndSwitchesOffTheWalls) {
    auto g = flighttest::makeGame();
    // Child positions are relative to the camera, so the wall's z of 10 puts it at world z 0. Its
    // top edge, -5.65 + 0.25 = -5.4, meets the bottom of a view of half-height 5.4.
    const std::string cameraJson = R"({ "name": "Main Camera", "tag": "MainCamera", "position": [0.8, 0, -10],
      "components": [
        { "type": "Camera", "orthographicSize": 5.4 },
        { "type": "Rigidbody", "bodyType": "Kinematic" },
        { "type": "BoxCollider", "size": [17, 9], "isTrigger": true },
        { "type": "CameraMovement", "target": "Player",
          "controlPoint1": "Main Camera/Low", "controlPoint2": "Main Camera/High",
          "xLeftBorder": 0, "xRightBorder": 0, "smoothTime": 0.3,
          "borders": ["Main Camera/Wall"] } ],
      "children": [
        { "name": "Low", "position": [-5, -6, 0] }, { "name": "High", "position": [5, 6, 0] },
        { "name": "Wall", "position": [0, -5.65, 10], "components": [ { "type": "BoxCollider", "size": [20, 0.5] } ] } ] })";
    // The exit's z of 4 differs from the player's 0 on purpose: the z checks below can then tell
    // whether only x and y were taken over.
    const std::string objects = R"(
      , { "name": "Teleport", "position": [1.0, 0],
          "components": [ { "type": "CircleCollider", "radius": 0.2, "isTrigger": true },
                          { "type": "Teleport", "newPos": "Exit", "ps": "templates/TeleportEffect", "Pos": "Teleport" } ] }
      , { "name": "Exit", "position": [-3.0, 2.5, 4] })";
    flighttest::loadText(*g, flighttest::level({}, objects, cameraJson));
    g->frames(2);
    auto* cam = CameraMovement::instance.get();
    ASSERT_NE(cam, nullptr);
    for (auto& b : cam->borders) ASSERT_TRUE(b->enabled()) << "on: the player is in the camera's area";

    auto* pm = g->world().findObjectOfType<PlayerMovement>();
    ASSERT_NE(pm, nullptr);
    flighttest::push(Kind::Down, {0, 0});
    g->frame();
    // The step of 0.6 is under the 0.8 cap, so the target moves about 0.6 x 1.4 = 0.84, enough to
    // reach the trigger, whose near edge is at 0.8.
    flighttest::push(Kind::Move, {0.6f, 0});
    g->frame();
    flighttest::push(Kind::Up, {0.6f, 0});
    // Nothing else pulls the player left, so x at or below -2 can only mean the jump.
    int frames = 0;
    while (pm->transform().position().x > -2.0f && frames++ < 20) g->frame();
    ASSERT_LT(frames, 20) << "teleported";

    EXPECT_EQ(pm->target(), engine::Vec2(-3.0f, 2.5f));
    EXPECT_TRUE(pm->canMove());
    EXPECT_EQ(pm->transform().position().z, 0.0f);
    for (auto& b : cam->borders) EXPECT_FALSE(b->enabled()) << "walls off after a teleport";
    // Effects at the exit and at the entry, both at the player's z (0).
    int effects = 0;
    g->world().walk(false, [&](engine::Object& o) {
        if (o.name() != "TeleportEffect") return true;
        ++effects;
        const engine::Vec3 at = o.transform().position();
        EXPECT_EQ(at.z, 0.0f);
        // Either place will do, as the order of the walk is not assumed.
        EXPECT_TRUE(engine::distance(at.xy(), {-3.0f, 2.5f}) < 1e-4f ||
                    engine::distance(at.xy(), {1.0f, 0.0f}) < 1e-4f);
        return true;
    });
    EXPECT_EQ(effects, 2);
    // The smooth-damp velocity was kept: the object runs on a little past the
    // exit (on the side it was heading to, +x) and settles back on it.
    float furthest = pm->transform().position().x;
    // 40 frames are 0.8 s, many times the 0.05 s smoothing time.
    for (int i = 0; i < 40; ++i) {
        g->frame();
        furthest = std::max(furthest, pm->transform().position().x);
    }
    EXPECT_GT(furthest, -3.0f + 0.01f) << "ran on past the exit";
    EXPECT_NEAR(pm->transform().position().x, -3.0f, 1e-3f);
    EXPECT_NEAR(pm->transform().position().y, 2.5f, 1e-3f);
}
