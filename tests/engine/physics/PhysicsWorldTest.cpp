/*
 * Exercises the physics of small worlds: who is told when contacts begin and end, what point,
 * circle and ray queries find, and how colliders follow their objects and bodies. A test builds
 * its objects with the fixture's helpers, moves them or runs frames of one fixed step each, and
 * then compares the event log or asks a query. The log is cleared between phases so that a list
 * holds the events of one phase, and it is sorted where the order of delivery does not matter. The
 * contact tests that loop over cases make a new fixture for each, so no contact carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "PhysicsTestSupport.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PolygonCollider.h"

using namespace engine;
using namespace physics_test;
using BodyType = Rigidbody::BodyType;
using Lines = std::vector<std::string>;

namespace {

// Sorts a copy, so the log keeps its order of arrival. Comparing two sorted lists still checks how
// often each line occurs.
Lines sorted(Lines v) {
    std::sort(v.begin(), v.end());
    return v;
}

// ---------------------------------------------------------------- the player's moons

// The player's planet is a dynamic body; its moon is a child object whose
// collider belongs to the planet's body.
class MoonContactTest : public ::testing::Test, public PhysicsFixture {
protected:
    // The planet has radius 0.5 at the origin, and the moon has radius 0.25 at x 1.5, so its outer
    // edge is at 1.75. The moon gets a collider but no Rigidbody, which makes it part of the body
    // above it. A recorder on each shows that both the collider's object and the body's object are
    // told.
    MoonContactTest() {
        player = &object("Player", {0, 0}, "Player");
        rb = &body(*player, BodyType::Dynamic);
        circle(*player, 0.5f);
        recorder(*player);
        moon = &object("Moon", {1.5f, 0}, "Moon", player);
        moonCollider = &circle(*moon, 0.25f);
        recorder(*moon);
    }
    // Drives the planet the way the player's movement does.
    void moveBy(Vec2 d, int steps) {
        for (int i = 0; i < steps; ++i) {
            // The target is taken from the body's present position, so each request is followed by
            // a frame that carries it out before the next one is made.
            rb->movePosition(rb->position() + d);
            world.frame(kStep);
        }
    }
    Object* player;
    Object* moon;
    Rigidbody* rb;
    Collider* moonCollider;
};

TEST_F(MoonContactTest, MoonCollisionReachesMoonAndPlanetWithTheObstaclesTag) {
    Object& rock = object("Rock", {3, 0}, "Obstacle");
    circle(rock, 0.5f);
    recorder(rock);
    // The moon's edge at 1.75 is 0.75 from the rock's edge at 2.5, so contact comes after about 15
    // of the 30 steps and the remaining steps push against the rock.
    moveBy({0.05f, 0}, 30);
    // The rock is told about the planet: the object holding the moon's body.
    EXPECT_EQ(sorted(log),
              sorted({"Moon collision+ Rock#Obstacle", "Player collision+ Rock#Obstacle",
                      "Rock collision+ Player#Player"}));
    log.clear();
    // Asks for 20 * 0.1 = 2 units back, far enough to part the two again.
    moveBy({-0.1f, 0}, 20);
    EXPECT_EQ(sorted(log),
              sorted({"Moon collision- Rock#Obstacle", "Player collision- Rock#Obstacle",
                      "Rock collision- Player#Player"}));
}

TEST_F(MoonContactTest, CollisionCarriesTheOtherColliderBodyAndContactGeometry) {
    Object& rock = object("Rock", {3, 0}, "Obstacle");
    Collider& rockCollider = circle(rock, 0.5f);
    // Holds a copy of the collision, so it can be examined after the handler has returned; it
    // stays empty if no event comes.
    std::optional<Collision> seen;
    struct Grab : Component {
        std::optional<Collision>* out;
        void onCollisionEnter(const Collision& c) override { *out = c; }
    };
    // The handler writes through out without a check, so it is set in the same statement that adds
    // the component, before any frame.
    rock.addComponent<Grab>()->out = &seen;
    moveBy({0.05f, 0}, 30);
    ASSERT_TRUE(seen.has_value());
    // Seen from the rock, collider and rigidbody belong to the side that arrives, and
    // otherCollider is the rock's own. object() gives the object that holds the body, which is the
    // player and not the moon.
    EXPECT_EQ(seen->collider, moonCollider);
    EXPECT_EQ(seen->otherCollider, &rockCollider);
    EXPECT_EQ(seen->rigidbody, rb);
    EXPECT_EQ(&seen->object(), player);
    EXPECT_EQ(seen->collider->attachedRigidbody(), rb);
    ASSERT_GE(seen->contactCount, 1);
    // The rock's near edge: 3 - 0.5 = 2.5.
    EXPECT_NEAR(seen->points[0].x, 2.5f, 0.05f);
    // From the moon toward the rock, which is pushed to +x.
    EXPECT_NEAR(seen->normal.x, 1.0f, 1e-3f);
    EXPECT_GT(seen->relativeVelocity.x, 0.0f);  // the moon comes at it
}

TEST_F(MoonContactTest, MoonTriggerReachesMoonAndPlanetWithTheStarsTag) {
    Object& star = object("Star", {1.5f, 2}, "Star");
    circle(star, 0.3f, true);
    recorder(star);
    // Lifts the moon by 20 * 0.1 = 2 units, onto the star's centre; the overlap begins once they
    // are closer than 0.25 + 0.3 = 0.55. The second run goes 4 units further and leaves it.
    moveBy({0, 0.1f}, 20);
    // A trigger names the other collider's own object: the star sees "Moon".
    EXPECT_EQ(sorted(log), sorted({"Moon trigger+ Star#Star", "Player trigger+ Star#Star",
                                   "Star trigger+ Moon#Moon"}));
    log.clear();
    moveBy({0, 0.2f}, 20);
    EXPECT_EQ(sorted(log), sorted({"Moon trigger- Star#Star", "Player trigger- Star#Star",
                                   "Star trigger- Moon#Moon"}));
}

TEST_F(MoonContactTest, TriggerMoonPassesThroughWallsAndReportsThemAsTriggers) {
    Object& wall = object("Wall", {3, 0}, "MainCamera");
    box(wall, {1, 10});
    recorder(wall);
    moonCollider->isTrigger = true;  // what the moon does when out of view
    // The moon travels 1.5 and ends at x 3, in the middle of the wall. The planet's own circle
    // reaches only 1.5 + 0.5 = 2, short of the wall's side at 2.5, so the player's line comes from
    // the moon alone.
    moveBy({0.05f, 0}, 30);
    EXPECT_EQ(sorted(log), sorted({"Moon trigger+ Wall#MainCamera",
                                   "Player trigger+ Wall#MainCamera", "Wall trigger+ Moon#Moon"}));
    EXPECT_NEAR(moon->transform().position().x, 3.0f, 1e-3f);  // went in, not stopped
}

TEST_F(MoonContactTest, MoonMovedByHandAroundThePlanetMovesItsShape) {
    // The moons circle by setting their local position each frame.
    world.frame(kStep);
    // No frame follows this move, so the query itself has to take it up. The moon now covers (0,
    // 1.6), and its old place at x 1.5 must be empty.
    moon->transform().setLocalPosition({0, 1.5f, 0});
    auto hits = physics().overlapPoint({0, 1.6f});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], moonCollider);
    EXPECT_TRUE(physics().overlapPoint({1.5f, 0}).empty());
}

// ---------------------------------------------------------------- triggers without dynamic bodies

enum class Kind { None, Kinematic };
// Describes one mover and one object at rest. Kind::None means a collider without a body, which is
// moved through its transform; reports says whether the pair is expected to give trigger events.
struct PairCase {
    const char* name;
    Kind moverKind;
    bool moverTrigger;
    Kind restingKind;
    bool restingTrigger;
    bool reports;
};
// In every row that reports, at least one side is a trigger. The last row has two solids and no
// dynamic body, and must stay silent.
const PairCase pairCases[] = {
    {"static solid moved by hand into a static trigger", Kind::None, false, Kind::None, true, true},
    {"static trigger moved by hand onto a static solid", Kind::None, true, Kind::None, false, true},
    {"two static triggers", Kind::None, true, Kind::None, true, true},
    {"kinematic trigger over a static solid", Kind::Kinematic, true, Kind::None, false, true},
    {"kinematic solid through a static trigger", Kind::Kinematic, false, Kind::None, true, true},
    {"kinematic trigger over a kinematic solid", Kind::Kinematic, true, Kind::Kinematic, false,
     true},
    {"two kinematic triggers", Kind::Kinematic, true, Kind::Kinematic, true, true},
    {"kinematic solid through a static solid: no contact", Kind::Kinematic, false, Kind::None,
     false, false},
};

TEST(NonDynamicTriggers, ReportBeginAndEndOnBothSides) {
    for (const PairCase& c : pairCases) {
        SCOPED_TRACE(c.name);
        PhysicsFixture f;
        Object& mover = f.object("Mover", {-3, 0});
        // Stays null for a mover without a body, and moveTo tests it to choose between
        // movePosition and the transform.
        Rigidbody* rb =
            c.moverKind == Kind::Kinematic ? &f.body(mover, BodyType::Kinematic) : nullptr;
        f.circle(mover, 0.5f, c.moverTrigger);
        f.recorder(mover);
        Object& rest = f.object("Rest", {0, 0});
        if (c.restingKind == Kind::Kinematic) f.body(rest, BodyType::Kinematic);
        f.box(rest, {1, 1}, c.restingTrigger);
        f.recorder(rest);
        auto moveTo = [&](Vec2 p) {
            if (rb) {
                rb->movePosition(p);
            } else {
                mover.transform().setPosition(Vec3(p));
            }
            f.world.frame(kStep);
        };
        // Thirteen positions from -3 to 0. The circle and the box both reach 0.5 from their
        // centres, so they overlap from just past x -1. The extra 0.01 keeps the last position in
        // the loop.
        for (float x = -3; x <= 0.01f; x += 0.25f) moveTo({x, 0});
        // An empty log also rules out collision events, not only trigger events.
        if (!c.reports) {
            EXPECT_TRUE(f.log.empty());
            continue;
        }
        EXPECT_EQ(sorted(f.log),
                  sorted({"Mover trigger+ Rest#Untagged", "Rest trigger+ Mover#Untagged"}));
        f.log.clear();
        // Goes on from the same place and out the other side, where the overlap ends once x is
        // past 1.
        for (float x = 0; x <= 3.01f; x += 0.25f) moveTo({x, 0});
        EXPECT_EQ(sorted(f.log),
                  sorted({"Mover trigger- Rest#Untagged", "Rest trigger- Mover#Untagged"}));
    }
}

// A kinematic body whose colliders are all triggers rides on its trigger
// carrier. Made whole, as scenes and template copies make objects, it must
// not first get a solver body of its own only to lose it when the triggers
// attach; it still moves at the velocity it was given before going live.
TEST(NonDynamicTriggers, AKinematicTriggerBodyMadeWholeMakesOneSolverBody) {
    struct Case {
        const char* name;
        bool trigger;
    };
    // The solid case is there for comparison: however its colliders are set, a kinematic body made
    // whole should cost one solver body.
    for (const Case& c : {Case{"triggers", true}, Case{"solid", false}}) {
        SCOPED_TRACE(c.name);
        PhysicsFixture f;
        // Called for its effect: the physics world is asked for before anything is staged, so it
        // is already there when the objects go live.
        f.physics();
        // A staged object is not live yet, so the body, both colliders and the velocity are all in
        // place when commitStaged makes them live together.
        Object& o = f.world.createStaged("Fireball");
        o.transform().setPosition({-1, 0, 0});
        auto* rb = o.addComponent<Rigidbody>();
        rb->bodyType = BodyType::Kinematic;
        f.circle(o, 0.3f, c.trigger);
        f.circle(f.world.createStaged("Glow", &o), 0.5f, c.trigger);
        rb->setVelocity({2, 0});
        f.world.commitStaged();
        f.frames(30);
        // A solver body that was made and then replaced would raise the first count to 2 while the
        // second stayed at 1, so both are checked.
        EXPECT_EQ(f.physics().solverBodiesMade(), 1);
        EXPECT_EQ(f.physics().solverBodyCount(), 1);
        // 30 steps of 0.02 s at 2 units a second make 1.2, from -1 to 0.2.
        EXPECT_NEAR(o.transform().position().x, -1 + 2 * 30 * kStep, 1e-3);
        EXPECT_NEAR(rb->velocity().x, 2, 1e-4);
    }
}

// A kinematic trigger placed by hand and then left alone sleeps in the
// solver, as a fireball does. Asleep it must still meet a ship that flies
// into it and one it is placed onto, in the same steps as awake, fly off when
// given a velocity or a movePosition, and stop a ship once it has a solid
// collider.
TEST(NonDynamicTriggers, AHazardPlacedByHandAndLeftAtRestStillMeetsAndMoves) {
    PhysicsFixture f;
    // Starts off to the side, away from the ship, so that the later placement by hand is a real
    // move and no contact exists before it.
    Object& hazard = f.object("Hazard", {-5, 5});
    Rigidbody& rb = f.body(hazard, BodyType::Kinematic);
    f.circle(hazard, 0.5f, true);
    Object& ship = f.object("Ship", {-3, 0});
    Rigidbody& shipRb = f.body(ship, BodyType::Dynamic);
    f.circle(ship, 0.25f);
    f.recorder(ship);
    f.frames(1);
    hazard.transform().setPosition({0, 0, 0});
    // Three frames without a move or a velocity, so that the hazard is at rest before the ship
    // sets off.
    f.frames(3);
    shipRb.setVelocity({10, 0});
    // 0.2 units a step: it overlaps after step 12 and is clear after step 19,
    // each told in the next step, whose contacts are looked at first.
    std::vector<int> steps;
    // After n steps the ship is at -3 + 0.2n, and the radii add up to 0.75. It is inside from n =
    // 12 (x -0.6) and outside again from n = 19 (x 0.8), which gives the steps 13 and 20 expected
    // below.
    for (int i = 1; i <= 45; ++i) {
        f.world.frame(kStep);
        // Notes the step in which the log grew. This pairs one number with each line as long as no
        // step writes two lines.
        if (f.log.size() > steps.size()) steps.push_back(i);
    }
    EXPECT_EQ(f.log, (Lines{"Ship trigger+ Hazard#Untagged", "Ship trigger- Hazard#Untagged"}));
    EXPECT_EQ(steps, (std::vector<int>{13, 20}));

    shipRb.setVelocity({0, 0});
    f.frames(2);
    f.log.clear();
    // A copy of the position, needed again below to measure how far the hazard has risen from it.
    const Vec3 at = ship.transform().position();
    hazard.transform().setPosition(at);
    f.world.frame(kStep);
    // One frame is enough: the begin is told in the same step that takes up the placement.
    EXPECT_EQ(f.log, Lines{"Ship trigger+ Hazard#Untagged"});

    rb.setVelocity({0, 5});
    f.frames(10);
    // 5 units a second for 10 steps of 0.02 s is 1 unit. That is more than the 0.75 at which the
    // two part, so the end of the contact is in the log as well.
    EXPECT_NEAR(hazard.transform().position().y, at.y + 1.0f, 1e-4f);
    EXPECT_EQ(f.log, (Lines{"Ship trigger+ Hazard#Untagged", "Ship trigger- Hazard#Untagged"}));

    rb.setVelocity({0, 0});
    hazard.transform().setPosition({20, 0, 0});
    // Lets the hazard come to rest at its new place before movePosition is tried on it.
    f.frames(2);
    rb.movePosition({21, 0});
    f.world.frame(kStep);
    EXPECT_NEAR(hazard.transform().position().x, 21.0f, 1e-4f);
    // movePosition reaches its target in one step and leaves no lasting velocity behind.
    EXPECT_NEAR(rb.velocity().x, 0.0f, 1e-6f);

    f.log.clear();
    // Adds a solid circle beside the trigger on the same body, so the ship is told of a collision
    // and of a trigger. Unhindered it would fly from 18 to 24 in 30 frames; the solid stops it
    // near 21 - 0.5 - 0.25 = 20.25, hence the bound of 20.3.
    f.circle(hazard, 0.5f);
    ship.transform().setPosition({18, 0, 0});
    shipRb.setVelocity({10, 0});
    f.frames(30);
    EXPECT_EQ(f.log, (Lines{"Ship collision+ Hazard#Untagged", "Ship trigger+ Hazard#Untagged"}));
    EXPECT_LT(ship.transform().position().x, 20.3f);
}

// ---------------------------------------------------------------- ending contacts by removal

struct RemovalCase {
    const char* name;
    // Gets the world as well as the ball, because destroying goes through the world.
    std::function<void(World&, Object& ball)> remove;
    bool ballHearsTheEnd;  // a disabled collider on a live object hears it
    bool zoneSeesItAgain;  // the collider is still there, now without a body
};
// Disabling the collider or the body leaves the ball's object alive, so its recorder hears the
// end; a deactivated or destroyed object does not. In the last row only the body goes: its contact
// ends without word to the ball, and the collider that is left begins a new one that both sides
// hear.
const RemovalCase removalCases[] = {
    {"collider disabled", [](World&, Object& b) { b.getComponent<Collider>()->setEnabled(false); },
     true, false},
    {"object deactivated", [](World&, Object& b) { b.setActive(false); }, false, false},
    {"object destroyed", [](World& w, Object& b) { w.destroy(b); }, false, false},
    {"object destroyed at once", [](World& w, Object& b) { w.destroyImmediate(b); }, false, false},
    {"body disabled", [](World&, Object& b) { b.getComponent<Rigidbody>()->setEnabled(false); },
     true, false},
    {"body destroyed",
     [](World& w, Object& b) { w.destroyImmediate(*b.getComponent<Rigidbody>()); }, false, true},
};

TEST(ContactRemoval, EndsTheContactExactlyOnce) {
    for (const RemovalCase& c : removalCases) {
        SCOPED_TRACE(c.name);
        PhysicsFixture f;
        Object& zone = f.object("Zone", {0, 0}, "End");
        // The zone reaches 2 units each way and the ball sits at its centre, so they overlap from
        // the first step without any movement.
        f.box(zone, {4, 4}, true);
        f.recorder(zone);
        Object& ball = f.object("Ball", {0, 0}, "Player");
        f.body(ball, BodyType::Dynamic);
        f.circle(ball, 0.5f);
        f.recorder(ball);
        f.frames(2);
        ASSERT_EQ(sorted(f.log), sorted({"Ball trigger+ Zone#End", "Zone trigger+ Ball#Player"}));
        f.log.clear();
        c.remove(f.world, ball);
        // More frames than the end itself needs, so that a second end event would show up in the
        // log.
        f.frames(5);
        // The zone is not touched by any of the removals, so it hears the end in every case.
        Lines expected = {"Zone trigger- Ball#Player"};
        if (c.ballHearsTheEnd) expected.push_back("Ball trigger- Zone#End");
        if (c.zoneSeesItAgain) {
            expected.push_back("Zone trigger+ Ball#Player");
            expected.push_back("Ball trigger+ Zone#End");
        }
        EXPECT_EQ(sorted(f.log), sorted(expected));
    }
}

TEST(ContactRemoval, ReenabledColliderBeginsAgain) {
    PhysicsFixture f;
    Object& zone = f.object("Zone", {0, 0});
    f.circle(zone, 2.0f, true);
    f.recorder(zone);
    Object& ball = f.object("Ball", {0, 0});
    f.body(ball, BodyType::Kinematic);
    Collider& c = f.circle(ball, 0.5f);
    f.frames(2);
    c.setEnabled(false);
    f.frames(2);
    c.setEnabled(true);
    f.frames(2);
    // The zone is the only object with a recorder, and linesOf keeps the log's order, so begin,
    // end and begin are checked as a sequence.
    EXPECT_EQ(f.linesOf("Zone"),
              (Lines{"Zone trigger+ Ball#Untagged", "Zone trigger- Ball#Untagged",
                     "Zone trigger+ Ball#Untagged"}));
}

TEST(ContactRemoval, TurningIntoATriggerEndsTheCollisionAndBeginsATrigger) {
    PhysicsFixture f;
    Object& floor = f.object("Floor", {0, 0});
    f.box(floor, {10, 1});
    f.recorder(floor);
    Object& ball = f.object("Ball", {0, 2});
    Rigidbody& rb = f.body(ball, BodyType::Dynamic, 1.0f);
    Collider& c = f.circle(ball, 0.5f);
    f.recorder(ball);
    // The ball's centre falls from 2 to rest at 0.5 + 0.5 = 1, which takes about 0.45 s; 60 frames
    // give it 1.2 s.
    f.frames(60);
    ASSERT_EQ(sorted(f.log),
              sorted({"Ball collision+ Floor#Untagged", "Floor collision+ Ball#Untagged"}));
    f.log.clear();
    // Without gravity and speed the ball stays where it is when the floor stops holding it.
    // Otherwise it would sink through, and the trigger contact could end again.
    rb.gravityScale = 0.0f;
    rb.setVelocity({0, 0});
    c.isTrigger = true;
    f.frames(3);
    // Compared unsorted: the collision has to end before the trigger contact begins.
    EXPECT_EQ(f.linesOf("Floor"),
              (Lines{"Floor collision- Ball#Untagged", "Floor trigger+ Ball#Untagged"}));
    EXPECT_EQ(f.linesOf("Ball"),
              (Lines{"Ball collision- Floor#Untagged", "Ball trigger+ Floor#Untagged"}));
}

TEST(ContactRemoval, SwitchingABodysWallsLeavesItsTriggerContactsAlone) {
    // The camera's body: border walls that are switched on and off, and a
    // trigger area the player stays inside all along.
    PhysicsFixture f;
    Object& cam = f.object("Camera", {0, 0}, "MainCamera");
    f.body(cam, BodyType::Kinematic);
    f.box(cam, {10, 6}, true);
    f.recorder(cam);
    // A child of the camera, so its collider belongs to the same body as the trigger area. It
    // spans x -6 to -5, well clear of the player, so switching it must cause no events.
    Object& wall = f.object("LeftWall", {-5.5f, 0}, "Untagged", &cam);
    Collider& w = f.box(wall, {1, 6});
    Object& player = f.object("Player", {0, 0}, "Player");
    f.body(player, BodyType::Dynamic);
    f.circle(player, 0.5f);
    f.frames(2);
    ASSERT_EQ(f.log, (Lines{"Camera trigger+ Player#Player"}));
    // The wall starts switched on, so the first change turns it off. The frames after each change
    // would show an end and a new begin if the body's trigger contact were made anew.
    for (bool on : {false, true, false, true}) {
        w.setEnabled(on);
        f.frames(2);
    }
    // The area now spans x -4 to 6, which still holds the player.
    cam.transform().setPosition({1, 0, 0});  // the camera follows by hand
    f.frames(2);
    // This is the line from the beginning; the log was not cleared, so nothing was added by the
    // switching or by the move.
    EXPECT_EQ(f.log, (Lines{"Camera trigger+ Player#Player"}));
}

TEST(PhysicsShapes, ManyCorneredAndOpenShapesCollide) {
    // A convex outline with more corners than one solver polygon holds, and
    // an open chain: a ball lands on each.
    PhysicsFixture f;
    Object& dome = f.object("Dome", {-5, 0});
    auto* poly = dome.addComponent<PolygonCollider>();
    // Drops the points the collider starts with. The loop then sets 13 corners on a half circle of
    // radius 2, from angle 0 to 180 degrees, and the closing side runs along the flat bottom.
    poly->points.edit().clear();
    for (int i = 0; i <= 12; ++i) {
        const float a = 3.14159265f * i / 12.0f;
        poly->points.edit().push_back({2 * std::cos(a), 2 * std::sin(a)});
    }
    Object& ramp = f.object("Ramp", {5, 0});
    // Three points make two level segments at height 0, with nothing joining the ends.
    ramp.addComponent<EdgeCollider>()->points = {{-2, 0}, {0, 0}, {2, 0}};
    Object& a = f.object("A", {-5, 4});
    f.body(a, BodyType::Dynamic, 1.0f);
    f.circle(a, 0.5f);
    Object& b = f.object("B", {5, 4});
    f.body(b, BodyType::Dynamic, 1.0f);
    f.circle(b, 0.5f);
    f.frames(120);
    // Each ball rests with its centre one radius above the surface: 2 + 0.5 on top of the dome, 0
    // + 0.5 on the chain.
    EXPECT_NEAR(a.transform().position().y, 2.5f, 0.03f);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.03f);
    const Bounds bd = poly->bounds();
    // The bounds are in world coordinates: the dome's centre at -5 less its radius of 2.
    EXPECT_NEAR(bd.min.x, -7.0f, 1e-3f);
    EXPECT_NEAR(bd.max.y, 2.0f, 1e-3f);
}

// ---------------------------------------------------------------- handlers that destroy

TEST(ContactHandlers, DestroyingTheOtherSideEndsItsContactsWithoutFurtherEvents) {
    // A rock that removes whatever touches it, both ways of destroying.
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "destroyImmediate" : "destroy");
        PhysicsFixture f;
        Object& player = f.object("Player", {0, 0}, "Player");
        Rigidbody& rb = f.body(player, BodyType::Dynamic);
        f.circle(player, 0.5f);
        f.recorder(player);
        Object& moon = f.object("Moon", {1.5f, 0}, "Moon", &player);
        f.circle(moon, 0.25f);
        f.recorder(moon);
        Object& rock = f.object("Rock", {3, 0}, "Obstacle");
        f.circle(rock, 0.5f);
        Recorder& r = f.recorder(rock);
        // Turns false once the player is destroyed, which a plain reference could not show. The
        // loop below relies on it, since rb goes together with the player.
        Ref<Object> playerRef(&player);
        r.onEvent = [&](const std::string& what, Collider& other) {
            // The recorder passes its end events here too, and by then the other side may already
            // be on its way out.
            if (what != "collision+") return;
            // other is the moon's collider, but its body belongs to the player, so the planet is
            // destroyed along with its moon.
            Object& victim = other.attachedRigidbody()->object();
            if (immediate) {
                f.world.destroyImmediate(victim);
            } else {
                f.world.destroy(victim);
            }
        };
        // The gap is 0.75, so contact comes after about 15 steps; 40 is only an upper limit that
        // keeps the loop from running on. The reference is tested before each use of rb.
        for (int i = 0; i < 40 && playerRef; ++i) {
            rb.movePosition(rb.position() + Vec2{0.05f, 0});
            f.world.frame(kStep);
        }
        EXPECT_FALSE(playerRef);
        // Gives late or repeated events time to appear after the player has gone.
        f.frames(10);
        EXPECT_EQ(f.linesOf("Rock"),
                  (Lines{"Rock collision+ Player#Player", "Rock collision- Player#Player"}));
        // The player's side hears no end: it was destroyed.
        for (const std::string& l : f.log)
            if (l.rfind("Rock", 0) != 0) {
                EXPECT_EQ(l.find("collision-"), std::string::npos) << l;
            }
    }
}

TEST(ContactHandlers, CollectingAStarDestroysItAndThePlayerHearsItLeave) {
    PhysicsFixture f;
    Object& player = f.object("Player", {0, 0}, "Player");
    f.body(player, BodyType::Dynamic);
    f.circle(player, 0.5f);
    Recorder& r = f.recorder(player);
    // The recorder writes its line before it calls this, so the begin is in the log before the
    // star is destroyed.
    r.onEvent = [&](const std::string& what, Collider& other) {
        if (what == "trigger+" && other.object().compareTag("Star"))
            f.world.destroy(other.object());
    };
    Object& star = f.object("Star", {0.5f, 0}, "Star");
    f.circle(star, 0.3f, true);
    Ref<Object> starRef(&star);
    // The star's centre is 0.5 away and the radii add up to 0.8, so the contact begins without
    // movement, and three frames cover the begin, the removal and the end.
    f.frames(3);
    EXPECT_FALSE(starRef);
    EXPECT_EQ(f.log, (Lines{"Player trigger+ Star#Star", "Player trigger- Star#Star"}));
}

TEST(ContactHandlers, HandlerDisablingBothSidesMidDeliveryIsSafe) {
    PhysicsFixture f;
    Object& a = f.object("A", {0, 0});
    f.body(a, BodyType::Dynamic);
    Collider& ca = f.circle(a, 0.5f);
    Recorder& ra = f.recorder(a);
    Object& b = f.object("B", {0.5f, 0});
    Collider& cb = f.circle(b, 0.5f, true);
    f.recorder(b);
    // Runs inside the delivery of the begin event, and switches off both colliders of the very
    // contact being told, perhaps before the other side has heard of it.
    ra.onEvent = [&](const std::string& what, Collider&) {
        if (what == "trigger+") {
            cb.setEnabled(false);
            ca.setEnabled(false);
        }
    };
    f.frames(3);
    // Whoever is told first disables both; each told side hears one end.
    int begins = 0, ends = 0;
    for (const auto& l : f.log) {
        // The comparison gives a bool, which counts as 0 or 1.
        begins += l.find("trigger+") != std::string::npos;
        ends += l.find("trigger-") != std::string::npos;
    }
    // Numbers are compared instead of fixed lines, because a side that was not told of the begin
    // must not hear an end either, and which sides are told depends on who comes first.
    EXPECT_EQ(begins, ends);
    EXPECT_GE(begins, 1);
    EXPECT_EQ(f.physics().touchingContactCount(), 0);
}

// ---------------------------------------------------------------- queries

TEST(PhysicsQueries, OverlapPointAndCircleFindEachColliderOnce) {
    PhysicsFixture f;
    Object& disc = f.object("Disc", {0, 0});
    Collider& cd = f.circle(disc, 1.0f);
    Object& crate = f.object("Crate", {5, 0});
    // Turned by 45 degrees, the box of side 2 reaches 1.414 from its centre along the axes. So (5,
    // 1.35) is inside, and (6, 1), its corner before the turn, is outside.
    crate.transform().setRotation(45);
    Collider& cc = f.box(crate, {2, 2}, true);
    Object& ell = f.object("Ell", {0, 5});
    auto* l = ell.addComponent<PolygonCollider>();  // concave: split in pieces
    // Points are relative to the object at (0, 5). The world point (1.5, 5.5) is (1.5, 0.5) here,
    // inside the lower arm, while (1.5, 6.5) is (1.5, 1.5), in the notch.
    l->points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    Object& line = f.object("Line", {0, -5});
    auto* e = line.addComponent<EdgeCollider>();
    e->points = {{-2, 0}, {0, 0}, {2, 1}};

    struct PointCase {
        const char* name;
        Vec2 p;
        std::vector<Collider*> expected;
    };
    const PointCase points[] = {
        {"inside the disc", {0.5f, 0.5f}, {&cd}},
        {"outside the disc", {0.8f, 0.8f}, {}},
        {"in a rotated box's corner region", {5, 1.35f}, {&cc}},
        {"outside a rotated box's corner", {6, 1}, {}},
        {"in the ell's arm", {1.5f, 5.5f}, {l}},
        {"in the ell's notch", {1.5f, 6.5f}, {}},
    };
    for (const PointCase& c : points) {
        SCOPED_TRACE(c.name);
        // Compares the whole list, so a collider that is reported once for each of its pieces
        // would fail the test.
        EXPECT_EQ(f.physics().overlapPoint(c.p), c.expected);
    }
    struct CircleCase {
        const char* name;
        Vec2 centre;
        float radius;
        std::vector<Collider*> expected;
    };
    // The first circle overlaps both arms of the ell, which must still be listed once. The second
    // lies about 0.27 from the sloping segment. The third stays 1 unit clear of the disc and more
    // than half a unit from the crate. The last reaches x 0.4 on the left, inside the disc, and
    // 3.4 on the right, short of the crate at 3.59.
    const CircleCase circles[] = {
        {"near the ell's inner corner, touching several pieces", {1.2f, 6.2f}, 0.3f, {l}},
        {"across an edge", {1, -4.8f}, 0.5f, {e}},
        {"between shapes", {2.5f, 0}, 0.5f, {}},
        {"reaching the disc", {1.9f, 0}, 1.5f, {&cd}},
    };
    for (const CircleCase& c : circles) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.physics().overlapCircle(c.centre, c.radius), c.expected);
    }
    // The free function reaches the same world, and an empty one for a
    // world without physics.
    EXPECT_EQ(physics::overlapPoint(f.world, {0, 0}), (std::vector<Collider*>{&cd}));
    World bare;
    EXPECT_TRUE(physics::overlapPoint(bare, {0, 0}).empty());
}

TEST(PhysicsQueries, SeeCollidersAddedOrMovedSinceTheLastStep) {
    PhysicsFixture f;
    Object& o = f.object("Button", {3, 3});
    Collider& c = f.circle(o, 0.5f);
    // No frame is run in this test, so each query has to take up the new collider, the move and
    // the disabling by itself.
    EXPECT_EQ(f.physics().overlapPoint({3, 3}), (std::vector<Collider*>{&c}));
    o.transform().setPosition({-3, 0, 0});
    EXPECT_EQ(f.physics().overlapPoint({-3, 0}), (std::vector<Collider*>{&c}));
    c.setEnabled(false);
    EXPECT_TRUE(f.physics().overlapPoint({-3, 0}).empty());
    // The collider's own test also says no while it is disabled, although the point lies within
    // its circle.
    EXPECT_FALSE(c.overlapPoint({-3, 0}));
}

TEST(PhysicsQueries, RaycastFindsTheNearestCollider) {
    PhysicsFixture f;
    Object& near = f.object("Near", {3, 0});
    Collider& cn = f.box(near, {1, 1}, true);
    Object& far = f.object("Far", {6, 0});
    Collider& cf = f.circle(far, 0.5f);
    // The direction has length 2, yet the distance comes back in world units: the near box begins
    // at 3 - 0.5 = 2.5.
    auto hit = f.physics().raycast({0, 0}, {2, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &cn);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);
    // The last argument leaves triggers out, so the ray passes through the near box and hits the
    // circle at 6 - 0.5 = 5.5.
    hit = f.physics().raycast({0, 0}, {1, 0}, 10, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &cf);
    EXPECT_NEAR(hit->point.x, 5.5f, 1e-4f);
    EXPECT_FALSE(f.physics().raycast({0, 0}, {0, 1}, 10));
}

// ---------------------------------------------------------------- hierarchy

TEST(PhysicsHierarchy, StaticColliderReparentedUnderABodyMovesWithIt) {
    PhysicsFixture f;
    Object& ship = f.object("Ship", {0, 0});
    Rigidbody& rb = f.body(ship, BodyType::Kinematic);
    Object& shield = f.object("Shield", {2, 0});
    Collider& c = f.circle(shield, 0.5f, true);
    f.frames(1);
    // The step before this has already set the shield up as a static collider, so the new parent
    // has to change an existing attachment.
    EXPECT_EQ(c.attachedRigidbody(), nullptr);
    shield.setParent(&ship);
    rb.setVelocity({0, 1});
    f.frames(50);  // one second
    EXPECT_EQ(c.attachedRigidbody(), &rb);
    EXPECT_NEAR(shield.transform().position().y, 1.0f, 1e-4f);
    EXPECT_EQ(f.physics().overlapPoint({2, 1}), (std::vector<Collider*>{&c}));
    // And taken out again it stays behind as a static collider.
    shield.setParent(nullptr);
    // The ship keeps its velocity and climbs for another second, while the shield must stay at (2,
    // 1).
    f.frames(50);
    EXPECT_EQ(c.attachedRigidbody(), nullptr);
    EXPECT_EQ(f.physics().overlapPoint({2, 1}), (std::vector<Collider*>{&c}));
}

TEST(PhysicsHierarchy, BodyAddedLaterTakesTheCollidersBelowIt) {
    PhysicsFixture f;
    Object& root = f.object("Root", {0, 0});
    // Both circles go through one step without a body, so the Rigidbody added afterwards has to
    // take over colliders that are already in use.
    f.circle(root, 0.5f);
    Object& child = f.object("Child", {1, 0}, "Untagged", &root);
    Collider& cc = f.circle(child, 0.25f);
    f.frames(1);
    Rigidbody& rb = f.body(root, BodyType::Dynamic, 1.0f);
    // With the formula below this is 9.81 * 0.0004 * 325, a fall of about 1.275 units.
    f.frames(25);  // half a second of free fall
    EXPECT_EQ(cc.attachedRigidbody(), &rb);
    // Semi-implicit steps: the fall after n steps is g h^2 n(n+1)/2.
    EXPECT_NEAR(child.transform().position().y, -9.81f * kStep * kStep * 25 * 26 / 2, 1e-3f);
    // The root's circle ends at x 0.5, so only the child's covers this point.
    EXPECT_EQ(f.physics().overlapPoint(child.transform().position().xy()),
              (std::vector<Collider*>{&cc}));
}

TEST(PhysicsHierarchy, CollidersFollowTheObjectsScale) {
    PhysicsFixture f;
    Object& parent = f.object("Parent", {0, 0});
    parent.transform().setLocalScale({2, 2, 1});
    Object& o = f.object("Disc", {0, 0}, "Untagged", &parent);
    Collider& c = f.circle(o, 0.5f);
    // The parent's scale of 2 doubles the radius to 1, so 0.9 is inside. With the scale back at 1
    // the circle ends at 0.5, and the query below must see that without a frame in between.
    EXPECT_EQ(f.physics().overlapPoint({0.9f, 0}), (std::vector<Collider*>{&c}));
    Bounds b = c.bounds();
    EXPECT_NEAR(b.max.x, 1.0f, 1e-4f);
    parent.transform().setLocalScale({1, 1, 1});
    EXPECT_TRUE(f.physics().overlapPoint({0.9f, 0}).empty());
    EXPECT_NEAR(c.bounds().max.x, 0.5f, 1e-4f);
}

TEST(PhysicsHierarchy, AMovedBodysOwnAndChildCollidersFollowItsLaterScale) {
    // A moved body looks at the colliders on its own object only once its
    // layer or scale changes, and at its children only once one of them is
    // watched: here the child's collider comes after many moves.
    PhysicsFixture f;
    Object& ship = f.object("Ship", {0, 0});
    f.body(ship, BodyType::Kinematic);
    Collider& hull = f.circle(ship, 0.5f, true);
    Object& wing = f.object("Wing", {2, 0}, "Untagged", &ship);
    // Moves the ship by hand three times with a step after each, and ends at x 1.5 wherever it
    // started.
    auto fly = [&] {
        for (int i = 1; i <= 3; ++i) {
            ship.transform().setPosition({i * 0.5f, 0, 0});
            f.frames(1);
        }
    };
    fly();
    ship.transform().setLocalScale({2, 2, 1});
    f.frames(1);
    EXPECT_EQ(f.physics().overlapPoint({2.4f, 0}), (std::vector<Collider*>{&hull}));  // 1.5 +- 1
    // The wing's local x of 2 is doubled by the ship's scale: 1.5 + 4 = 5.5, and its radius of
    // 0.25 becomes 0.5.
    Collider& tip = f.circle(wing, 0.25f, true);
    f.frames(1);
    EXPECT_EQ(f.physics().overlapPoint({5.9f, 0}), (std::vector<Collider*>{&tip}));  // 5.5 +- 0.5
    // Moves the body again now that the child has a collider, so that the next change of scale
    // meets both colliders after a run of plain moves.
    fly();
    ship.transform().setLocalScale({1, 1, 1});
    f.frames(1);
    // At scale 1 the hull covers x 1 to 2 and the tip 3.25 to 3.75, so both of the earlier points
    // must be empty.
    EXPECT_TRUE(f.physics().overlapPoint({2.4f, 0}).empty());
    EXPECT_TRUE(f.physics().overlapPoint({5.9f, 0}).empty());
    EXPECT_EQ(f.physics().overlapPoint({3.6f, 0}), (std::vector<Collider*>{&tip}));  // 3.5 +- 0.25
}

TEST(PhysicsHierarchy, ABodyBelowABodyTheSolverMovesFollowsIt) {
    // The step looks only at what changed; the solver's own moves of the
    // outer body still carry the inner one along.
    PhysicsFixture f;
    Object& ship = f.object("Ship", {0, 0});
    f.body(ship, BodyType::Dynamic).setVelocity({2, 0});
    f.circle(ship, 0.5f);
    Object& turret = f.object("Turret", {0, 3}, "Untagged", &ship);
    // The turret has a body of its own, so its collider belongs to that one and not to the ship's.
    // The test never moves the turret itself; any motion must come from the ship, 2 units in the
    // second that follows.
    f.body(turret, BodyType::Kinematic);
    Collider& gun = f.circle(turret, 0.25f, true);
    f.frames(50);  // one second
    EXPECT_NEAR(turret.transform().position().x, 2.0f, 1e-3f);
    EXPECT_EQ(f.physics().overlapPoint({2, 3}), (std::vector<Collider*>{&gun}));
}

TEST(PhysicsHierarchy, ObjectsMovedAndFreedBeforeTheStepAreForgotten) {
    // The step keeps the moved objects by address until it looks at them;
    // one freed first (and a new object perhaps at its address) must not be
    // looked at. Under the sanitizer build a stale pointer here fails.
    PhysicsFixture f;
    Object& keep = f.object("Keep", {0, 0});
    f.body(keep, BodyType::Kinematic);
    f.circle(keep, 0.5f, true);
    f.frames(1);
    // Several rounds give the memory of a freed object more chances to be used again by a new one.
    for (int round = 0; round < 3; ++round) {
        Object& gone = f.object("Gone", {5, 0});
        f.body(gone, BodyType::Kinematic);
        f.circle(gone, 0.5f, true);
        f.frames(1);
        // Both objects are moved with no step in between, so both moves are still waiting when one
        // of the objects is destroyed.
        gone.transform().setPosition({6, 0, 0});
        keep.transform().setPosition({static_cast<float>(round + 1), 0, 0});
        f.world.destroyImmediate(gone);
        f.world.frame(0.0f);  // frees it, as a frame's sweep does, without a step
        Object& fresh = f.object("Fresh", {8, 0});
        fresh.transform().setPosition({9, 0, 0});
        f.frames(1);
        // The place the destroyed object was moved to must be empty, while the move of the
        // surviving one, made in the same round, must still have taken effect.
        EXPECT_TRUE(f.physics().overlapPoint({6, 0}).empty());
        EXPECT_EQ(f.physics().overlapPoint({round + 1.0f, 0}).size(), 1u);
        f.world.destroyImmediate(fresh);
    }
}

TEST(PhysicsShapes, FieldsEditedInPlaceTakeEffectAtTheNextStep) {
    PhysicsFixture f;
    Object& o = f.object("Plate", {0, 0});
    auto* poly = o.addComponent<PolygonCollider>();
    f.frames(1);
    // A new polygon already has points of its own, which do not reach x 1.5; four times as large,
    // they do.
    EXPECT_TRUE(f.physics().overlapPoint({1.5f, 0}).empty());
    // Iterates by reference, so the collider's own points are changed. The query follows at once,
    // with no frame between, and must already use the larger shape.
    for (Vec2& p : poly->points.edit()) p = p * 4.0f;
    EXPECT_EQ(f.physics().overlapPoint({1.5f, 0}), (std::vector<Collider*>{poly}));
}

}  // namespace
