#include <gtest/gtest.h>

#include <functional>

#include "PhysicsTestSupport.h"

using namespace engine;
using namespace physics_test;
using BodyType = Rigidbody::BodyType;

namespace {

class RigidbodyTest : public ::testing::Test, public PhysicsFixture {};

TEST_F(RigidbodyTest, FallingBallComesToRestOnAStaticFloor) {
    Object& floor = object("Floor", {0, 0});
    box(floor, {20, 1});
    Object& ball = object("Ball", {0, 5});
    Rigidbody& rb = body(ball, BodyType::Dynamic, 1.0f);
    circle(ball, 0.5f);
    frames(150);
    // Floor top at 0.5, ball radius 0.5: resting at 1 (less the solver's skin).
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.02f);
    EXPECT_NEAR(rb.velocity().y, 0.0f, 0.01f);
    EXPECT_NEAR(ball.transform().position().x, 0.0f, 1e-4f);
}

// The player's object is moved only by movePosition, toward a target beyond
// a wall: the wall keeps its x, it slides along in y, and between steps its
// velocity reads zero (the wall rule of the movement law relies on that).
TEST_F(RigidbodyTest, BodyMovedIntoAWallIsStoppedAndSlidesAlongIt) {
    Object& wall = object("Wall", {2.5f, 0});
    box(wall, {1, 40});  // face at x = 2
    Object& ball = object("Ball", {0, 0});
    Rigidbody& rb = body(ball, BodyType::Dynamic);
    circle(ball, 0.5f).friction = 0.0f;  // with friction it would roll and lag
    for (int i = 0; i < 100; ++i) {
        rb.movePosition(rb.position() + Vec2{0.1f, 0.05f});
        world.frame(kStep);
        EXPECT_EQ(rb.velocity(), (Vec2{0, 0})) << "step " << i;
    }
    const Vec3 p = ball.transform().position();
    EXPECT_NEAR(p.x, 1.5f, 0.02f);
    EXPECT_NEAR(p.y, 5.0f, 0.05f);
}

TEST_F(RigidbodyTest, VelocityCarriesADynamicBodyAlongAWall) {
    Object& wall = object("Wall", {2.5f, 0});
    box(wall, {1, 40});
    Object& ball = object("Ball", {0, 0});
    Rigidbody& rb = body(ball, BodyType::Dynamic);
    circle(ball, 0.5f).friction = 0.0f;
    rb.setVelocity({5, 2});
    frames(50);
    EXPECT_NEAR(ball.transform().position().x, 1.5f, 0.02f);
    EXPECT_NEAR(rb.velocity().x, 0.0f, 0.01f);
    EXPECT_NEAR(rb.velocity().y, 2.0f, 0.01f);
    EXPECT_NEAR(ball.transform().position().y, 2.0f, 0.05f);
}

struct MoveCase {
    const char* name;
    BodyType type;
    float gravityScale;
    bool trigger;  // a kinematic trigger moves on a different solver body
    Vec2 target;
};
const MoveCase moveCases[] = {
    {"kinematic, short move", BodyType::Kinematic, 0.0f, false, {0.3f, -0.2f}},
    {"kinematic trigger", BodyType::Kinematic, 0.0f, true, {0.5f, 0.5f}},
    {"kinematic, farther than one solver step moves", BodyType::Kinematic, 0.0f, false, {6, 0}},
    {"dynamic under gravity", BodyType::Dynamic, 1.0f, false, {0.4f, 0.1f}},
};

TEST_F(RigidbodyTest, MovePositionReachesThePointInOneStep) {
    for (const MoveCase& c : moveCases) {
        SCOPED_TRACE(c.name);
        Object& o = object(c.name, {0, 0});
        Rigidbody& rb = body(o, c.type, c.gravityScale);
        rb.linearDrag = 0.5f;
        circle(o, 0.25f, c.trigger);
        world.frame(kStep);  // settle into the world
        const Vec2 start = o.transform().position().xy();
        rb.movePosition(start + c.target);
        world.frame(kStep);
        EXPECT_NEAR(o.transform().position().x, start.x + c.target.x, 1e-4f);
        EXPECT_NEAR(o.transform().position().y, start.y + c.target.y, 1e-4f);
        EXPECT_NEAR(rb.position().x, start.x + c.target.x, 1e-4f);
        if (c.type == BodyType::Kinematic) {
            EXPECT_EQ(rb.velocity(), (Vec2{0, 0}));
        }
        // The move lasts one step only.
        world.frame(kStep);
        if (c.type == BodyType::Kinematic) {
            EXPECT_NEAR(o.transform().position().x, start.x + c.target.x, 1e-4f);
        }
        world.destroyImmediate(o);
    }
}

TEST_F(RigidbodyTest, MoveRotationAndAngularVelocityAreInDegrees) {
    Object& o = object("Rocket", {0, 0});
    Rigidbody& rb = body(o, BodyType::Kinematic);
    box(o, {0.2f, 1}, true);
    rb.moveRotation(30.0f);
    world.frame(kStep);
    EXPECT_NEAR(o.transform().rotation(), 30.0f, 1e-3f);
    EXPECT_NEAR(rb.angularVelocity(), 0.0f, 1e-4f);
    rb.setAngularVelocity(90.0f);
    frames(10);  // 0.2 s
    EXPECT_NEAR(o.transform().rotation(), 48.0f, 1e-2f);
    EXPECT_NEAR(rb.rotation(), 48.0f, 1e-2f);
}

TEST_F(RigidbodyTest, KinematicVelocityKeepsItsTriggerCarrierInStep) {
    // A kinematic body with both a solid and a trigger collider: both move
    // together, whatever body the solver keeps each on.
    Object& o = object("Mover", {0, 0});
    Rigidbody& rb = body(o, BodyType::Kinematic);
    circle(o, 0.5f);
    Object& sensorChild = object("Sensor", {0, 0}, "Untagged", &o);
    circle(sensorChild, 1.0f, true);
    rb.setVelocity({1, 0});
    frames(50);
    EXPECT_NEAR(o.transform().position().x, 1.0f, 1e-4f);
    auto hits = physics().overlapPoint({1.9f, 0});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(&hits[0]->object(), &sensorChild);
}

TEST_F(RigidbodyTest, MovingATransformByHandTeleportsTheBody) {
    Object& o = object("Ball", {0, 0});
    Rigidbody& rb = body(o, BodyType::Dynamic);
    circle(o, 0.5f);
    rb.setVelocity({1, 0});
    world.frame(kStep);
    o.transform().setPosition({10, 3, 0});
    world.frame(kStep);
    // The body continued from where it was put, with its velocity.
    EXPECT_NEAR(rb.position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(rb.position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
    // And a hand-rotated body turns.
    o.transform().setRotation(45);
    world.frame(kStep);
    EXPECT_NEAR(rb.rotation(), 45.0f, 1e-3f);
}

TEST_F(RigidbodyTest, MovingAParentByHandCarriesTheBodyAndKeepsZ) {
    Object& holder = object("Holder", {0, 0});
    Object& o = object("Ball", {1, 0}, "Untagged", &holder);
    o.transform().setLocalPosition({1, 0, 5});
    Rigidbody& rb = body(o, BodyType::Kinematic);
    circle(o, 0.5f);
    world.frame(kStep);
    holder.transform().setPosition({0, 4, 0});
    world.frame(kStep);
    EXPECT_NEAR(rb.position().y, 4.0f, 1e-4f);
    rb.setVelocity({1, 0});
    world.frame(kStep);
    EXPECT_NEAR(o.transform().position().x, 1.02f, 1e-4f);
    EXPECT_FLOAT_EQ(o.transform().position().z, 5.0f);
}

TEST_F(RigidbodyTest, ChangingTheBodyTypeAtRunTime) {
    Object& o = object("Ball", {0, 0});
    Rigidbody& rb = body(o, BodyType::Kinematic, 1.0f);
    circle(o, 0.5f);
    frames(10);
    EXPECT_NEAR(o.transform().position().y, 0.0f, 1e-6f);
    rb.bodyType = BodyType::Dynamic;
    frames(10);
    EXPECT_LT(o.transform().position().y, -0.1f);
    rb.bodyType = BodyType::Static;
    const float y = o.transform().position().y;
    frames(10);
    EXPECT_FLOAT_EQ(o.transform().position().y, y);
    EXPECT_EQ(rb.velocity(), (Vec2{0, 0}));
}

// The write-back looks only at bodies that may have moved: a kinematic body
// found at rest drops out and must come back whatever moves it again.
TEST_F(RigidbodyTest, AKinematicBodyThatStopsAndMovesAgainStillCarriesItsObject) {
    struct Case {
        const char* name;
        std::function<void(Rigidbody&)> restart;
        Vec2 after5;  // where 5 steps of it take the body from (0, 0)
    };
    const Case cases[] = {
        {"velocity",
         [](Rigidbody& rb) {
             rb.setVelocity({10, 0});
         },
         {1, 0}},
        {"angular velocity then velocity",
         [](Rigidbody& rb) {
             rb.setAngularVelocity(90);
             rb.setVelocity({0, 10});
         },
         {0, 1}},
        {"body type there and back",
         [](Rigidbody& rb) {
             rb.bodyType = BodyType::Static;
             rb.setVelocity({10, 10});
             rb.bodyType = BodyType::Kinematic;
         },
         {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsFixture f;
        Object& o = f.object("Mover", {0, 0});
        Rigidbody& rb = f.body(o, BodyType::Kinematic);
        f.circle(o, 0.5f);  // solid: a trigger would ride on a dynamic carrier here
        rb.setVelocity({5, 0});
        f.frames(4);
        EXPECT_NEAR(o.transform().position().x, 0.4f, 1e-5f);
        rb.setVelocity({0, 0});
        f.frames(3);
        o.transform().setPosition({0, 0, 0});
        f.frames(3);
        // A body made and freed meanwhile takes and gives back a place.
        Object& other = f.object("Other", {5, 5});
        f.body(other, BodyType::Kinematic).setVelocity({1, 0});
        f.frames(1);
        f.world.destroyImmediate(other);
        c.restart(rb);
        f.frames(5);
        EXPECT_NEAR(o.transform().position().x, c.after5.x, 1e-4f);
        EXPECT_NEAR(o.transform().position().y, c.after5.y, 1e-4f);
        // A movePosition after rest is carried out and ended.
        rb.setVelocity({0, 0});
        rb.setAngularVelocity(0);
        f.frames(2);
        const Vec3 at = o.transform().position();
        rb.movePosition({at.x + 0.5f, at.y});
        f.frames(3);
        EXPECT_NEAR(o.transform().position().x, at.x + 0.5f, 1e-4f);
        EXPECT_EQ(rb.velocity(), (Vec2{0, 0}));
    }
}

TEST_F(RigidbodyTest, MassChangesHowHardABodyIsPushed) {
    // Two equal balls collide head on; the heavier keeps going.
    Object& a = object("Heavy", {-1, 0});
    Rigidbody& ra = body(a, BodyType::Dynamic);
    circle(a, 0.5f);
    ra.mass = 10.0f;
    Object& b = object("Light", {1, 0});
    Rigidbody& rbb = body(b, BodyType::Dynamic);
    circle(b, 0.5f);
    rbb.mass = 1.0f;
    ra.setVelocity({2, 0});
    rbb.setVelocity({-2, 0});
    frames(30);
    // No bounce: they move on together with the momentum they had.
    EXPECT_NEAR(ra.velocity().x, 18.0f / 11.0f, 0.05f);
    EXPECT_NEAR(rbb.velocity().x, 18.0f / 11.0f, 0.05f);
}

TEST_F(RigidbodyTest, FreezeRotationKeepsABodyUpright) {
    Object& floor = object("Floor", {0, 0});
    box(floor, {20, 1});
    floor.transform().setRotation(20);  // a slope
    Object& o = object("Crate", {0, 3});
    Rigidbody& rb = body(o, BodyType::Dynamic, 1.0f);
    rb.freezeRotation = true;
    box(o, {1, 1});
    frames(100);
    EXPECT_FLOAT_EQ(o.transform().rotation(), 0.0f);
}

}  // namespace
