/*
 * Checks how local values and the parent chain combine into world values, and how they are worked
 * back. At each level a point is scaled, then rotated, then moved, from the object itself up to
 * its root. A change of parent recomputes the local values so that the world ones stay, and the
 * version grows on a change of parent or a parent's move.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/core/World.h"

using namespace engine;

namespace {

TEST(Transform, WorldFollowsParentPositionRotationAndScale) {
    World w;
    auto& p = w.createObject("P");
    p.transform().setLocalPosition({10, 0, 0});
    p.transform().setLocalRotation(90);
    p.transform().setLocalScale({2, 2, 1});
    auto& c = w.createObject("C", &p);
    // Scale 2 turns (1, 0) into (2, 0), the 90 degree turn makes it (0, 2), and the parent's place
    // gives (10, 2); z takes no part in the turn and stays 5.
    c.transform().setLocalPosition({1, 0, 5});
    EXPECT_EQ(c.transform().position(), (Vec3{10, 2, 5}));
    EXPECT_FLOAT_EQ(c.transform().rotation(), 90);
    EXPECT_EQ(c.transform().lossyScale(), (Vec3{2, 2, 1}));
    // The way back: (8, 0) less (10, 0) is (-2, 0), turned by -90 degrees it is (0, 2), and
    // divided by the scale (0, 1).
    c.transform().setPosition({8, 0, 5});
    EXPECT_EQ(c.transform().localPosition(), (Vec3{0, 1, 5}));
    EXPECT_EQ(p.transform().inverseTransformPoint({8, 0, 5}), (Vec3{0, 1, 5}));
}

TEST(Transform, ReparentingKeepsTheWorldPlaceAndBumpsTheVersion) {
    World w;
    auto& a = w.createObject("A");
    a.transform().setLocalPosition({5, 5, 0});
    auto& c = w.createObject("C");
    c.transform().setLocalPosition({1, 1, 0});
    auto before = c.transform().version();
    c.setParent(&a);
    EXPECT_EQ(c.transform().position(), (Vec3{1, 1, 0}));
    EXPECT_EQ(c.transform().localPosition(), (Vec3{-4, -4, 0}));
    EXPECT_GT(c.transform().version(), before);
    auto v = c.transform().version();
    a.transform().setLocalPosition({6, 5, 0});
    EXPECT_GT(c.transform().version(), v) << "a parent's move counts as the child's";
    // C left the list of roots when it got a parent, so A alone remains.
    EXPECT_EQ(w.sceneRoots().size(), 1u);
    c.setParent(&c);  // refused: no cycles
    EXPECT_EQ(c.parent(), &a);
}

TEST(Transform, ReparentingKeepsTheWorldSizeUnderAScaledParent) {
    World w;
    auto& big = w.createObject("Big");
    big.transform().setLocalScale({2, 4, 1});
    big.transform().setLocalPosition({3, 0, 0});
    auto& c = w.createObject("C");
    c.transform().setLocalScale({1, 2, 1});
    c.transform().setLocalPosition({5, 4, 0});
    c.setParent(&big);
    EXPECT_EQ(c.transform().lossyScale(), (Vec3{1, 2, 1}));
    EXPECT_EQ(c.transform().position(), (Vec3{5, 4, 0}));
    // The world size divided by the parent's, axis by axis: 1 / 2 and 2 / 4.
    EXPECT_EQ(c.transform().localScale(), (Vec3{0.5f, 0.5f, 1}));
    c.setParent(nullptr);
    EXPECT_EQ(c.transform().localScale(), (Vec3{1, 2, 1}));
    EXPECT_EQ(c.transform().position(), (Vec3{5, 4, 0}));
}

// Sprites' world boxes go through transformPoints; a box one bit off from
// transformPoint's would change what is visible, and so what a moon does.
TEST(Transform, TransformPointsGivesTransformPointsValuesToTheBit) {
    World w;
    auto& a = w.createObject("A");
    a.transform().setLocalPosition({3.3f, -1.7f, 0.5f});
    a.transform().setLocalRotation(-37.25f);
    a.transform().setLocalScale({1.5f, 0.75f, 1});
    auto& b = w.createObject("B", &a);
    b.transform().setLocalPosition({0.1f, 2.9f, 0});  // no rotation at this level
    b.transform().setLocalScale({0.3f, 0.3f, 2});
    auto& c = w.createObject("C", &b);
    c.transform().setLocalPosition({-0.12f, 0.7f, 0});
    c.transform().setLocalRotation(90);
    c.transform().setLocalScale({0.7f, -0.7f, 1});
    // Chains of one, two and three levels, the last with a mirrored y axis.
    for (const Object* o : {&a, &b, &c}) {
        Vec3 points[] = {{0, 0, 0}, {-0.35f, -0.5f, 0}, {0.35f, 0.5f, 1}, {1e-3f, -7.9f, -2}};
        Vec3 one[4];
        // Taken before the batch call, which overwrites points in place.
        for (int i = 0; i < 4; ++i) one[i] = o->transform().transformPoint(points[i]);
        o->transform().transformPoints(points, 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(o->name() + " point " + std::to_string(i));
            // Compared as bits because float equality takes 0 and -0 for the same value.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(points[i].x), std::bit_cast<std::uint32_t>(one[i].x));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(points[i].y), std::bit_cast<std::uint32_t>(one[i].y));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(points[i].z), std::bit_cast<std::uint32_t>(one[i].z));
        }
    }
}

}  // namespace
