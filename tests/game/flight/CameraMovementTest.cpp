#include "game/flight/CameraMovement.h"

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "game/flight/PlayerMovement.h"
#include "tests/game/flight/FlightScenes.h"

namespace {

// A level camera with a follow box 2 units either side, borders at x = -0.8
// and 12, walls on its body and a trigger area over the view.
std::string followCamera() {
    return R"({ "name": "Main Camera", "tag": "MainCamera", "position": [0, 1.5, -10],
      "components": [
        { "type": "Camera", "orthographicSize": 5.4 },
        { "type": "Rigidbody", "bodyType": "Kinematic" },
        { "type": "BoxCollider", "size": [17, 9], "isTrigger": true },
        { "type": "CameraMovement", "target": "Player", "offset": [3, 3],
          "controlPoint1": "Main Camera/Low", "controlPoint2": "Main Camera/High",
          "xLeftBorder": -0.8, "xRightBorder": 12, "smoothTime": 0.3,
          "borders": ["Main Camera/Wall Left", "Main Camera/Wall Right"] } ],
      "children": [
        { "name": "Low", "position": [-2, -6, 0] },
        { "name": "High", "position": [2, 6, 0] },
        { "name": "Wall Left", "position": [-9.85, 0, 10], "components": [ { "type": "BoxCollider", "size": [0.5, 12] } ] },
        { "name": "Wall Right", "position": [9.85, 0, 10], "components": [ { "type": "BoxCollider", "size": [0.5, 12] } ] } ] })";
}

}  // namespace

TEST(CameraMovement, WaitsLeftOfItsPlaceThenFollowsInsideItsBordersAtItsHeight) {
    auto g = flighttest::makeGame();
    flighttest::PlayerSetup p;
    p.position = {0.5f, 0};
    flighttest::loadText(*g, flighttest::level(p, "", followCamera()));
    engine::Object* cam = g->world().find("Main Camera");
    ASSERT_NE(cam, nullptr);
    // Moved 0.8 left on creation, whatever offset the scene wrote.
    EXPECT_NEAR(cam->transform().position().x, -0.8f, 1e-6f);
    EXPECT_EQ(CameraMovement::instance->offset, engine::Vec2(-0.8f, 0));
    g->frames(30);
    EXPECT_NEAR(cam->transform().position().x, -0.8f, 1e-6f) << "the player is in the follow box";

    // Steer the player far right, then far left: the camera heads for the
    // player's x less 0.8, never past a border, always at y = 1.5.
    auto* pm = g->world().findObjectOfType<PlayerMovement>();
    ASSERT_NE(pm, nullptr);
    float maxX = -100, minX = 100;
    for (float goal : {30.0f, -20.0f}) {
        for (int i = 0; i < 400; ++i) {
            // Pressing on: the walls hold the player on the screen and the
            // wall rule keeps dropping the target, so steer every frame.
            pm->setNewPos({goal, 0});
            g->frame();
            const engine::Vec3 c = cam->transform().position();
            ASSERT_GE(c.x, -0.8f - 1e-4f);
            ASSERT_LE(c.x, 12.0f + 1e-4f);
            ASSERT_EQ(c.y, 1.5f);
            maxX = std::max(maxX, c.x);
            minX = std::min(minX, c.x);
        }
    }
    EXPECT_NEAR(maxX, 12.0f, 1e-3f) << "reached the right border";
    EXPECT_NEAR(minX, -0.8f, 1e-3f) << "and the left one";
    // The walls travel with the camera and held the player on screen.
    const float px = pm->transform().position().x;
    EXPECT_GT(px, cam->transform().position().x - 9.6f);
}

TEST(CameraMovement, SetBorderSwitchesEveryWall) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, flighttest::level({}, "", followCamera()));
    g->frame();
    auto* cam = CameraMovement::instance.get();
    ASSERT_NE(cam, nullptr);
    cam->setBorder(false);
    for (auto& b : cam->borders) EXPECT_FALSE(b->enabled());
    cam->setBorder(true);
    for (auto& b : cam->borders) EXPECT_TRUE(b->enabled());
}

// The camera moves only toward a recorded follow point and only on the game
// clock. A camera at x = 5 (4.2 after its start shift) with a follow box of
// x 3.2..5.2 sees the player outside the box; a follow point within 0.00001
// of the origin counts as none recorded, and a stopped clock holds it.
TEST(CameraMovement, HoldsForAFollowPointAtTheOriginOrAStoppedClock) {
    struct Case {
        const char* name;
        float playerX;  // the follow point is playerX - 0.8
        float timeScale;
        bool moves;
    };
    const Case cases[] = {
        {"follow point on the origin", 0.8f, 1.0f, false},
        {"follow point 0.1 away", 0.9f, 1.0f, true},
        {"clock stopped", 0.9f, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = flighttest::makeGame();
        flighttest::PlayerSetup p;
        p.position = {c.playerX, 0};
        const std::string cameraJson = R"({ "name": "Main Camera", "tag": "MainCamera", "position": [5, 0, -10],
          "components": [
            { "type": "Camera", "orthographicSize": 5.4 },
            { "type": "CameraMovement", "target": "Player",
              "controlPoint1": "Main Camera/Low", "controlPoint2": "Main Camera/High",
              "xLeftBorder": -5, "xRightBorder": 12, "smoothTime": 0.3 } ],
          "children": [ { "name": "Low", "position": [-1, -1, 0] }, { "name": "High", "position": [1, 1, 0] } ] })";
        flighttest::loadText(*g, flighttest::level(p, "", cameraJson));
        g->world().time().timeScale = c.timeScale;
        g->frames(20);
        engine::Object* cam = g->world().find("Main Camera");
        ASSERT_NE(cam, nullptr);
        if (c.moves)
            EXPECT_LT(cam->transform().position().x, 4.0f);
        else
            EXPECT_NEAR(cam->transform().position().x, 4.2f, 1e-6f);
        EXPECT_EQ(cam->transform().position().y, 0.0f);
    }
}
