#include "game/flight/ParallaxEffect.h"

#include <gtest/gtest.h>

#include "tests/game/flight/FlightScenes.h"

// With smoothing 1 and frames of 0.02 s a layer at depth z moves z x 0.02 of
// the camera's last movement, the same way; a layer at z = 0 never moves.
TEST(ParallaxEffect, LayersFollowTheCameraByTheirDepth) {
    auto g = flighttest::makeGame();
    const std::string objects = R"(
      , { "name": "Near", "position": [0, 1, 0] }
      , { "name": "Far", "position": [2, -1, 10] }
      , { "name": "Parallax", "components": [ { "type": "ParallaxEffect", "backgrounds": ["Near", "Far"] } ] })";
    flighttest::loadText(*g, flighttest::level({}, objects));
    g->frame();
    engine::Object* cam = g->world().find("Main Camera");
    engine::Object* near = g->world().find("Near");
    engine::Object* far = g->world().find("Far");
    // The camera jumps 1 unit right between frames.
    cam->transform().translate({1, 0, 0});
    g->frame();
    EXPECT_EQ(near->transform().position(), engine::Vec3(0, 1, 0));
    EXPECT_NEAR(far->transform().position().x, 2.2f, 1e-5f);
    EXPECT_EQ(far->transform().position().y, -1.0f);
    EXPECT_EQ(far->transform().position().z, 10.0f);
    // Standing still: nothing more moves.
    g->frame();
    EXPECT_NEAR(far->transform().position().x, 2.2f, 1e-5f);

    // With the clock stopped, neither moves.
    g->world().time().timeScale = 0;
    cam->transform().translate({1, 0, 0});
    g->frame();
    EXPECT_NEAR(far->transform().position().x, 2.2f, 1e-5f);
}
