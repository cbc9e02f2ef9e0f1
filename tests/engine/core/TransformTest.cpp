#include <gtest/gtest.h>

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
    c.transform().setLocalPosition({1, 0, 5});
    EXPECT_EQ(c.transform().position(), (Vec3{10, 2, 5}));
    EXPECT_FLOAT_EQ(c.transform().rotation(), 90);
    EXPECT_EQ(c.transform().lossyScale(), (Vec3{2, 2, 1}));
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
    EXPECT_EQ(c.transform().localScale(), (Vec3{0.5f, 0.5f, 1}));
    c.setParent(nullptr);
    EXPECT_EQ(c.transform().localScale(), (Vec3{1, 2, 1}));
    EXPECT_EQ(c.transform().position(), (Vec3{5, 4, 0}));
}

}  // namespace
