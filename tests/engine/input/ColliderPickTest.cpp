/*
 * Checks that a pointer press on the screen goes through the main camera into the world and
 * reaches the nearest object there, once. Both fixtures place a tagged camera in SetUp and offer a
 * helper that adds an object with a Counter; a world.frame must then run before tapping, because
 * only started components are pressed. The first fixture swaps the colliders for a lambda over
 * unit squares and steps its own Input by hand. The second keeps the default pick and real
 * colliders, and lets the world step Input.
 */
#include "engine/input/ColliderPick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

struct Counter : Component {
    // Never reset, so expectations after several taps are running totals.
    int presses = 0;
    void onPressed() override { ++presses; }
};

// A world with the main camera and unit squares standing in for colliders;
// presses go through the real camera conversion. With an orthographic size
// of 5 the screen shows 10 world units over 1080 logical pixels.
struct CameraPickScene : ::testing::Test {
    World world;
    Input in;
    Camera* camera = nullptr;
    std::vector<Object*> squares;

    Counter* add(const char* name, Vec3 at) {
        Object& o = world.createObject(name);
        o.transform().setPosition(at);
        squares.push_back(&o);
        return o.addComponent<Counter>();
    }
    void SetUp() override {
        Object& cam = world.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 0, -10});
        camera = cam.addComponent<Camera>();
        // The lambda reads squares on every pick, so objects added after SetUp are found too. It
        // returns hits in creation order, leaving the choice of the nearest to cameraPick.
        in.setPickFunction(cameraPick([this](Vec2 p) {
            std::vector<Object*> hits;
            for (Object* o : squares) {
                Vec3 c = o->transform().position();
                if (std::abs(p.x - c.x) <= 0.5f && std::abs(p.y - c.y) <= 0.5f) {
                    hits.push_back(o);
                    hits.push_back(o);  // two colliders on one object
                }
            }
            return hits;
        }));
    }
    // Input spreads a down and up queued together over two frames, so the second round delivers
    // the up and leaves nothing held for the next tap.
    void tap(Vec2 at) {
        in.pushPointer({PointerEvent::Kind::Down, at, 0, PointerEvent::Source::Touch});
        in.pushPointer({PointerEvent::Kind::Up, at, 0, PointerEvent::Source::Touch});
        in.beginFrame();
        in.beforeUpdate();
        in.beginFrame();
        in.beforeUpdate();
    }
};

TEST_F(CameraPickScene, APressHitsWhatTheMovedCameraShows) {
    Counter* a = add("A", {0, 0, 0});
    Counter* b = add("B", {5, 2, 0});
    world.frame(0.02f);

    tap({960, 540});
    EXPECT_EQ(a->presses, 1);
    EXPECT_EQ(b->presses, 0);

    camera->transform().setPosition({5, 2, -10});
    tap({960, 540});
    EXPECT_EQ(b->presses, 1);
    // At 108 pixels per unit, 540 / 108 = 5 and 216 / 108 = 2, so the tap lands on (0, 0).
    tap({960 - 540, 540 - 216});  // 5 units left, 2 down: A again
    EXPECT_EQ(a->presses, 2);
    // 270 pixels are 2.5 units, giving (2.5, 2), which is 2 units from the edge of either square.
    tap({960 - 270, 540});  // between the two: nothing
    EXPECT_EQ(a->presses + b->presses, 3);
}

TEST_F(CameraPickScene, TheNearestOfOverlappingObjectsIsPressedOnce) {
    // The nearest is added neither first nor last, so creation order alone cannot produce the
    // expected result. All three squares cover the origin.
    Counter* far = add("far", {0, 0, 3});
    Counter* near = add("near", {0.2f, 0, -1});
    Counter* mid = add("mid", {0, 0.2f, 0});
    world.frame(0.02f);
    tap({960, 540});
    EXPECT_EQ(near->presses, 1);
    EXPECT_EQ(mid->presses, 0);
    EXPECT_EQ(far->presses, 0);
}

TEST_F(CameraPickScene, NoCameraNoPress) {
    Counter* a = add("A", {0, 0, 0});
    world.frame(0.02f);
    // The square still lies under the tap; only the camera is gone.
    camera->setEnabled(false);
    tap({960, 540});
    EXPECT_EQ(a->presses, 0);
}

// The whole path as the game runs it: the world's Input, its default pick,
// the main camera and real colliders; presses are fed like the scripted input.
struct ColliderScene : ::testing::Test {
    World world;
    // Initialised from world, so it must stay declared after it.
    Input& in = world.addSystem<Input>();
    Camera* camera = nullptr;

    // Puts a collider of type C and a Counter on one object; collider, when given, receives the
    // pointer so that a test can change it.
    template <class C>
    Counter* marker(const char* name, Vec3 at, C** collider = nullptr) {
        Object& o = world.createObject(name);
        o.transform().setPosition(at);
        C* c = o.addComponent<C>();
        if (collider) *collider = c;
        return o.addComponent<Counter>();
    }
    void SetUp() override {
        Object& cam = world.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 0, -2.094f});
        camera = cam.addComponent<Camera>();
    }
    void tap(Vec2 at) {
        in.pushPointer({PointerEvent::Kind::Down, at, 0, PointerEvent::Source::Touch});
        in.pushPointer({PointerEvent::Kind::Up, at, 0, PointerEvent::Source::Touch});
        world.frame(0.02f);
        world.frame(0.02f);
    }
};

TEST_F(ColliderScene, TapsLandOnCollidersUnderTheMovedCamera) {
    CircleCollider* circle = nullptr;
    Counter* planet = marker<CircleCollider>("Planet 1", {0, 0, 0}, &circle);
    BoxCollider* box = nullptr;
    Counter* other = marker<BoxCollider>("Planet 2", {20, 0, 0}, &box);
    box->isTrigger = true;  // triggers take presses too
    world.frame(0.02f);

    tap({960 + 50, 540});  // 0.46 units right of the centre: inside the circle
    EXPECT_EQ(planet->presses, 1);
    // With the tap before, this brackets the circle's edge: 50 / 108 = 0.46 and 60 / 108 = 0.56.
    tap({960 + 60, 540});  // 0.56 units: outside
    EXPECT_EQ(planet->presses, 1);

    camera->transform().setPosition({20, 0, -2.094f});
    tap({960, 540});
    EXPECT_EQ(other->presses, 1);
    EXPECT_EQ(planet->presses, 1);

    // Only the collider is switched off; the Counter stays enabled, so the missing press comes
    // from the pick.
    box->setEnabled(false);
    tap({960, 540});
    EXPECT_EQ(other->presses, 1);
}

TEST_F(ColliderScene, AMouseClickIsOnePressOnTheNearestCollider) {
    Counter* back = marker<CircleCollider>("back", {0, 0, 0});
    Counter* front = marker<CircleCollider>("front", {0.1f, 0, -1});
    world.frame(0.02f);
    in.pushPointer({PointerEvent::Kind::Down, {960, 540}, 0, PointerEvent::Source::Mouse});
    world.frame(0.02f);
    // The drag of 30 pixels, about 0.28 units, stays within front's circle, so a press wrongly
    // fired on move or release would raise its count.
    in.pushPointer({PointerEvent::Kind::Move, {990, 540}, 0, PointerEvent::Source::Mouse});
    world.frame(0.02f);
    in.pushPointer({PointerEvent::Kind::Up, {990, 540}, 0, PointerEvent::Source::Mouse});
    world.frame(0.02f);
    EXPECT_EQ(front->presses, 1);
    EXPECT_EQ(back->presses, 0);
}

}  // namespace
}  // namespace engine
