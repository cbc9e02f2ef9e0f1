#include "game/flight/ParallaxEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/flight/CameraMovement.h"
#include "game/state/Scenes.h"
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

// Every level's backdrop at the slowest and the fastest frame rates a
// player's screen runs at. A layer moves depth x the frame's duration of
// the camera's step, so a layer too deep for a slow frame rate would run
// ahead of the camera and the far sky would seem to pass nearer than the
// stars in front of it. With the camera gliding right, every layer must
// drift the same way by less than the camera, and a deeper layer by more
// than a nearer one.
TEST(ParallaxEffect, EveryLevelsLayersKeepTheirDepthOrderFrom30To144FramesASecond) {
    for (const float fps : {30.0f, 144.0f}) {
        auto g = flighttest::makeGame(1.0f / fps);
        for (int scene = kFirstLevel; scene <= kLastLevel; ++scene) {
            SCOPED_TRACE("scene " + std::to_string(scene) + " at " + std::to_string(static_cast<int>(fps)) + " fps");
            std::string err;
            ASSERT_TRUE(g->loadScene(scene, err)) << err;
            g->frame();
            auto* parallax = g->world().findObjectOfType<ParallaxEffect>();
            ASSERT_NE(parallax, nullptr);
            ASSERT_NE(CameraMovement::instance, nullptr);
            CameraMovement::instance->setEnabled(false);
            engine::Object& cam = CameraMovement::instance->object();

            struct Layer {
                engine::Object* object;
                float depth, startX;
            };
            std::vector<Layer> layers;
            for (auto& b : parallax->backgrounds) {
                ASSERT_TRUE(b);
                layers.push_back({b.get(), b->transform().position().z, b->transform().position().x});
            }
            ASSERT_GE(layers.size(), 2u);
            // Half a second of the camera at 6 units a second.
            const float camStart = cam.transform().position().x;
            for (int f = 0; f < static_cast<int>(fps / 2); ++f) {
                cam.transform().translate({6.0f / fps, 0, 0});
                g->frame();
            }
            const float camMoved = cam.transform().position().x - camStart;
            std::sort(layers.begin(), layers.end(),
                      [](const Layer& a, const Layer& b) { return a.depth < b.depth; });
            float nearer = 0;
            for (const Layer& l : layers) {
                SCOPED_TRACE(l.object->name() + " at depth " + std::to_string(l.depth));
                const float moved = l.object->transform().position().x - l.startX;
                ASSERT_GT(l.depth, 0.0f);
                EXPECT_GT(moved, nearer) << "no farther-looking than the layer in front of it";
                EXPECT_LT(moved, camMoved) << "runs ahead of the camera";
                nearer = moved;
            }
        }
    }
}
