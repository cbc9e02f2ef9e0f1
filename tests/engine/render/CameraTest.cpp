/*
 * Checks how a camera maps between world units and a 1920 by 1080 screen, which camera counts as
 * the main one, and how its velocity is measured. The mapping is tested first on a bare view
 * value, then through a camera component in a running world. The main camera is looked up through
 * a static call, so that test starts by expecting none.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "tests/engine/render/RenderFixtures.h"

using engine::Camera;
using engine::CameraView;
using engine::Vec3;

namespace {

// The tolerance is absolute and applies to each axis, so it means pixels for screen points and
// units for world points.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(CameraView, MapsTheViewOntoTheLogicalScreen) {
    struct Case { const char* what; CameraView view; Vec3 world, screen; };
    // Size 5 puts 540 pixels over 5 units, so 108 pixels per unit; size 2.5 gives 216. Screen z is
    // the distance from the camera: 0 - (-10) = 10.
    const Case cases[] = {
        {"centre", {{0, 0, -10}, 5, 16.0f / 9}, {0, 0, 0}, {960, 540, 10}},
        {"top-right corner", {{0, 0, 0}, 5, 16.0f / 9}, {80.0f / 9, 5, 0}, {1920, 1080, 0}},
        {"bottom-left, moved camera", {{3, -2, 0}, 5, 16.0f / 9}, {3 - 80.0f / 9, -7, 0}, {0, 0, 0}},
        {"orthographic size 2.5 doubles the pixels", {{0, 0, 0}, 2.5f, 16.0f / 9}, {1, 1, 0},
         {960 + 216, 540 + 216, 0}},
        {"forced aspect 1.78 stretches x", {{0, 0, 0}, 5, 1.78f}, {8.9f, 0, 0}, {1920, 540, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(c.view.worldToScreen(c.world), c.screen);
        expectNear(c.view.screenToWorld(c.screen), c.world);
    }
}

TEST(Camera, ScreenWorldRoundTripAfterMovingAndResizing) {
    render_test::RenderWorld w;
    Camera& cam = *w.camera;
    cam.orthographicSize = 7.5f;
    cam.object().transform().setPosition({12.25f, -3.5f, -10});
    w.step();
    const Vec3 screens[] = {{0, 0, 0}, {1920, 1080, 0}, {333, 777, 10}, {960, 540, 2}};
    for (Vec3 s : screens) expectNear(cam.worldToScreen(cam.screenToWorld(s)), s);
    // The screen centre is the camera; the top edge is orthographicSize above it.
    expectNear(cam.screenToWorld({960, 540, 10}), {12.25f, -3.5f, 0});
    expectNear(cam.screenToWorld({960, 1080, 0}), {12.25f, 4.0f, -10});
    cam.setAspect(1.78f);
    // The new aspect counts without another step: the right edge lies 7.5 * 1.78 = 13.35 units
    // from the camera.
    expectNear(cam.screenToWorld({1920, 540, 0}), {12.25f + 7.5f * 1.78f, -3.5f, -10});
    cam.setAspect(-1);  // refused
    EXPECT_FLOAT_EQ(cam.aspect(), 1.78f);
}

TEST(Camera, MainIsTheFirstTaggedEnabledCameraElseTheFirstEnabled) {
    engine::World world;
    EXPECT_EQ(Camera::main(), nullptr);
    auto& a = world.createObject("A");
    Camera* ca = a.addComponent<Camera>();
    auto& b = world.createObject("B");
    b.setTag("MainCamera");
    Camera* cb = b.addComponent<Camera>();
    EXPECT_EQ(Camera::main(), cb);
    // Deactivating the object rules its camera out although the component itself stays enabled.
    b.setActive(false);
    EXPECT_EQ(Camera::main(), ca);
    b.setActive(true);
    cb->setEnabled(false);
    EXPECT_EQ(Camera::main(), ca);
    cb->setEnabled(true);
    EXPECT_EQ(Camera::main(), cb);
    world.destroyImmediate(b);
    EXPECT_EQ(Camera::main(), ca);
}

TEST(Camera, VelocityIsTheLastFrameMotionPerSecond) {
    render_test::RenderWorld w;
    Camera& cam = *w.camera;
    w.step(1, 0.1f);
    EXPECT_EQ(cam.velocity(), Vec3{});
    cam.object().transform().translate({1, -0.5f, 0});
    w.step(1, 0.1f);
    // 1 unit in 0.1 s is 10 units per second.
    expectNear(cam.velocity(), {10, -5, 0});
    w.step(1, 0.1f);  // stood still
    expectNear(cam.velocity(), {0, 0, 0});
    // Stopped time: no motion is measured, even if the camera is moved.
    w.world.time().timeScale = 0;
    cam.object().transform().translate({1, 0, 0});
    // The scaled frame time is 0 here, so dividing the move by it would give no finite speed.
    w.step(1, 0.1f);
    expectNear(cam.velocity(), {0, 0, 0});
}
