/*
 * Checks a gravity well's pull at two levels. A table feeds gravityPull directly and compares the
 * vector it returns; small levels then run the AddGravity component for a frame and read the pull
 * back from the player's target. A second frame shows the player's body moving after that target.
 */
#include "game/flight/AddGravity.h"

#include <gtest/gtest.h>

#include "game/flight/PlayerMovement.h"
#include "tests/game/flight/FlightScenes.h"

using engine::Vec2;

namespace {

// Well at the origin, radius 3.
struct PullCase {
    const char* name;
    Vec2 player;
    bool constant;
    // The constant law is given force and the inverse-square law g; each row leaves the other at
    // 0, so reading the wrong one would yield no pull.
    float force, g;
    Vec2 expected;
};
// The rim itself counts as in range. For the diagonal row the distance is 1, so the strength is 2
// / 1 = 2 along (-0.6, -0.8), giving (-1.2, -1.6).
const PullCase pullCases[] = {
    {"on the rim is pulled", {3.0f, 0}, true, 0.5f, 0, {-0.5f, 0}},
    {"just past the rim is not", {3.001f, 0}, true, 0.5f, 0, {0, 0}},
    {"constant law ignores the distance", {0, -0.5f}, true, 0.25f, 0, {0, 0.25f}},
    {"inverse square at distance 2", {2.0f, 0}, false, 0, 4.0f, {-1.0f, 0}},
    {"inverse square at distance 1, diagonal", {0.6f, 0.8f}, false, 0, 2.0f, {-1.2f, -1.6f}},
    {"negative force pushes", {1.0f, 0}, true, -0.5f, 0, {0.5f, 0}},
    {"on the centre: no direction, no pull", {0, 0}, false, 0, 4.0f, {0, 0}},
};

}  // namespace

TEST(AddGravity, PullTable) {
    for (const auto& c : pullCases) {
        SCOPED_TRACE(c.name);
        const Vec2 got = gravityPull({0, 0}, c.player, 3.0f, c.constant, c.force, c.g);
        EXPECT_NEAR(got.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-6f);
    }
}

// In a level: each frame a well in range adds its pull to the target (after
// the frame's updates); one out of range adds nothing; two equal wells on
// opposite sides cancel.
TEST(AddGravity, WellsInRangeBendTheTargetOthersDoNot) {
    struct Case {
        const char* name;
        std::string wells;
        Vec2 targetAfterOneFrame;
    };
    auto well = [](float x, float y, float radius, float force) {
        return std::string(R"(, { "name": "Well", "position": [)") + std::to_string(x) + ", " +
               std::to_string(y) + R"(], "components": [ { "type": "AddGravity", "radius": )" +
               std::to_string(radius) +
               R"(, "constantGravity": true, "gravityForce": )" + std::to_string(force) +
               R"(, "constantOfGravity": 0 } ] })";
    };
    // The player sits at the origin, 4 from the first well: radius 5 reaches it, 3.9 falls 0.1
    // short.
    const Case cases[] = {
        {"in range", well(4, 0, 5, 0.05f), {0.05f, 0}},
        {"out of range", well(4, 0, 3.9f, 0.05f), {0, 0}},
        {"two opposite wells cancel", well(4, 0, 5, 0.05f) + well(-4, 0, 5, 0.05f), {0, 0}},
        {"a pusher", well(0, -2, 3, -0.02f), {0, 0.02f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = flighttest::makeGame();
        flighttest::loadText(*g, flighttest::level({}, c.wells));
        g->frame();
        auto* pm = g->world().findObjectOfType<PlayerMovement>();
        ASSERT_NE(pm, nullptr);
        // Read before the second frame, which would add another pull.
        EXPECT_NEAR(pm->target().x, c.targetAfterOneFrame.x, 1e-6f);
        EXPECT_NEAR(pm->target().y, c.targetAfterOneFrame.y, 1e-6f);
        // The object chases the bent target in the next physics step.
        g->frame();
        // Only the direction of travel is checked; with no net pull the player must not move at
        // all.
        if (c.targetAfterOneFrame != Vec2{})
            EXPECT_GT(engine::dot(pm->transform().position().xy(), c.targetAfterOneFrame), 0.0f);
        else
            EXPECT_EQ(pm->transform().position().xy(), Vec2{});
    }
}
