/*
 * Drives a vertical scroll view with simulated pointer events and checks where its content ends
 * up. Events are pushed and then a step handles them, so the number of steps between two moves
 * sets the speed that a release hands to the glide. Most checks read the content's vertical
 * offset, which is 0 at the top of the list, 800 at its end, and outside that range while the list
 * is stretched. The normalized position runs the other way, from 1 at the top to 0 at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/ScrollView.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::RectLayout;
using engine::ScrollView;
using engine::Vec2;
using Kind = engine::PointerEvent::Kind;

namespace {

// A 400 x 400 masked viewport (x 760..1160, y 340..740) over a vertical list
// 1200 tall, its top at the viewport's top: 800 units can scroll. A button
// sits at the top of the list.
struct List : UiWorld {
    ScrollView* view = nullptr;
    RectLayout* content = nullptr;
    Probe* probe = nullptr;
    // The extra fields are pasted straight after the view's last key, so a non-empty string must
    // begin with a comma. The first frame has already run when the constructor returns, so tests
    // can press and read positions right away.
    explicit List(const std::string& fields = "", float contentHeight = 1200) {
        const std::string button = R"({ "name": "Tile", "components": [
            { "type": "RectLayout", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
              "sizeDelta": [0, 100] },
            { "type": "Image", "color": [1, 0.5, 0, 1] },
            { "type": "Button", "onClick": [)" +
                                   clickTo("hit") + "] } ] }";
        // The content hangs from the viewport's top edge by a pivot on its own top edge. That is
        // why its offset starts at 0 whatever its height, and grows as the list moves up.
        const std::string list = R"({ "name": "List", "components": [
            { "type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [0, 0],
              "sizeDelta": [400, 400], "anchoredPosition": [960, 540] },
            { "type": "Image", "color": [0.1, 0.1, 0.1, 1] },
            { "type": "RectMask" },
            { "type": "ScrollView", "content": "Content", "horizontal": false)" +
                                 fields + R"( } ],
          "children": [ { "name": "Content", "components": [
              { "type": "RectLayout", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                "sizeDelta": [0, )" +
                                 std::to_string(contentHeight) + R"(] } ],
            "children": [ )" + button +
                                 " ] } ] }";
        // The game object comes first in the scene and carries the Probe that counts the button's
        // clicks. A failed load is only recorded here, as a constructor cannot use the ASSERT
        // macros.
        EXPECT_EQ(load(std::string(kGame) + "," + canvas("Canvas", 0, list)), "");
        view = &get<ScrollView>("List");
        content = &get<RectLayout>("Content");
        probe = &get<Probe>("Game");
        step();
    }
    float scrolled() const { return content->anchoredPosition.y; }
};

}  // namespace

TEST(ScrollView, FollowsADragAndReportsItsPosition) {
    List s;
    EXPECT_NEAR(s.view->verticalNormalizedPosition(), 1.0f, 1e-4) << "the top of the list";
    // Slowly, so that nothing glides after the release.
    s.push(Kind::Down, {960, 400});
    s.step();
    // The ten moves of 20 px get a step each. The first one only crosses the threshold, so the
    // content travels 600 - 420 = 180 and not the finger's full 200, which puts the normalized
    // position at 1 - 180 / 800 = 0.775.
    for (int y = 420; y <= 600; y += 20) {
        s.push(Kind::Move, {960, float(y)});
        s.step();
    }
    s.step(60);  // held still: the drag's speed fades
    s.push(Kind::Up, {960, 600});
    s.step();
    // The threshold is crossed at y 420; the content follows from there.
    EXPECT_NEAR(s.scrolled(), 180, 1e-3);
    EXPECT_NEAR(s.view->verticalNormalizedPosition(), 1.0f - 180.0f / 800.0f, 1e-4);
    s.step(60);
    EXPECT_NEAR(s.scrolled(), 180, 1e-3)
        << "a drag that stopped before the release leaves no glide";
}

TEST(ScrollView, AFlingGlidesDecaysAndSettlesInsideItsBounds) {
    List s;
    // With the time scale at zero, the glide and the spring have to run on unscaled time for the
    // rest of this test to pass.
    s.world.time().timeScale = 0.0f;  // a paused game still scrolls
    s.push(Kind::Down, {960, 360});
    s.step();
    // Moves of 110 px per frame are fast enough for the glide to pass the end of the list. The
    // first move crosses the threshold, so the content has followed for about 220 of its 800 units
    // at the release.
    for (int i = 1; i <= 3; ++i) {
        s.push(Kind::Move, {960, 360.0f + 110.0f * i});
        s.step();
    }
    s.push(Kind::Up, {960, 690});
    s.step();
    const float atRelease = s.scrolled();
    float speed = s.view->velocity().y;
    EXPECT_GT(speed, 1000.0f);
    bool decayed = true;
    float furthest = atRelease;
    for (int i = 0; i < 30; ++i) {
        s.step();
        const float v = s.view->velocity().y;
        if (s.scrolled() <= 800.0f) decayed = decayed && v < speed;  // before the spring takes over
        speed = v;
        furthest = std::max(furthest, s.scrolled());
    }
    EXPECT_TRUE(decayed) << "inertia slows down every frame";
    EXPECT_GT(furthest, 800.0f) << "the glide overshoots the end of the list";
    s.step(120);
    EXPECT_NEAR(s.scrolled(), 800.0f, 0.5f) << "and springs back to it";
    // Compared exactly: the view has to come to a full stop, not creep on at a tiny speed.
    EXPECT_EQ(s.view->velocity(), (Vec2{0, 0}));
    EXPECT_NEAR(s.view->verticalNormalizedPosition(), 0.0f, 1e-3);
}

TEST(ScrollView, ElasticStretchesPastTheEdgeAndSpringsBack) {
    List s;
    s.push(Kind::Down, {960, 700});
    s.step();
    for (int y = 680; y >= 400; y -= 20) {  // pull the top of the list down by 300
        s.push(Kind::Move, {960, float(y)});
        s.step();
    }
    const float stretched = s.scrolled();
    EXPECT_LT(stretched, 0.0f);
    EXPECT_GT(stretched, -280.0f) << "the rubber band gives less than the finger's travel";
    // The threshold is crossed at y 680, so the finger's counted travel is 680 - 400 = 280. The
    // band turns that into a shorter stretch that depends on the 400 px viewport, and the sign is
    // negative because the list is pulled below its top.
    EXPECT_NEAR(stretched, -ScrollView::rubberDelta(280.0f, 400.0f), 1e-3);
    s.push(Kind::Up, {960, 400});
    s.step();
    s.step(6);  // 0.1 s: most of the way back
    // The offset is negative, so being greater than half of the stretch means that less than half
    // of it is left.
    EXPECT_GT(s.scrolled(), stretched * 0.5f);
    s.step(60);
    EXPECT_NEAR(s.scrolled(), 0.0f, 0.5f);
    EXPECT_NEAR(s.view->verticalNormalizedPosition(), 1.0f, 1e-3);
}

// The first drag pulls down at the top, where there is nowhere to go. The second moves 190 px per
// frame, so the glide after it is tested against the bounds as well as the drag.
TEST(ScrollView, ClampedNeverLeavesItsBounds) {
    List s(R"(, "movementType": "Clamped")");
    s.drag({960, 700}, {960, 400}, 10);
    EXPECT_NEAR(s.scrolled(), 0.0f, 1e-3);
    s.drag({960, 360}, {960, 740}, 2);  // a fling up
    s.step(120);
    EXPECT_GE(s.scrolled(), 0.0f);
    EXPECT_LE(s.scrolled(), 800.0f + 1e-3f);
}

// The tile covers y 640 to 740 while the list is at its top, so all the presses here start on it.
// Once a drag passes the threshold the view takes over the press, and the button must not click
// even when the pointer is released over it.
TEST(ScrollView, ATapOnAButtonInTheListClicksButADragDoesNot) {
    List s;
    s.tap({960, 700});
    EXPECT_EQ(s.probe->hits, 1);
    // The tile moves with the finger, so the release is still over it.
    s.drag({960, 650}, {960, 700}, 5);
    EXPECT_EQ(s.ui().raycast({960, 700}), &s.object("Tile"));
    EXPECT_EQ(s.probe->hits, 1) << "the drag took the press";
    EXPECT_GT(s.scrolled(), 30.0f);
    // A wobble shorter than the threshold is still a tap.
    s.view->setVerticalNormalizedPosition(1.0f);
    s.step();
    // This moves 5 px across and 6 px up, about 7.8 px in all, which stays under the threshold.
    s.drag({960, 700}, {965, 706}, 2);
    EXPECT_EQ(s.probe->hits, 2);
}

TEST(ScrollView, APressStopsAGlide) {
    List s;
    s.drag({960, 360}, {960, 560}, 2);
    // The view is still gliding after these steps. The ASSERT makes sure of it, since a press on a
    // list at rest would prove nothing.
    s.step(2);
    ASSERT_GT(s.view->velocity().y, 0.0f);
    s.push(Kind::Down, {960, 500});
    s.step();
    const float held = s.scrolled();
    EXPECT_EQ(s.view->velocity(), (Vec2{0, 0}));
    // The pointer is still down during these steps, so the list has to hold still under a resting
    // finger.
    s.step(10);
    EXPECT_FLOAT_EQ(s.scrolled(), held);
}

TEST(ScrollView, SetsItsNormalizedPositionAndTellsItsListeners) {
    List s;
    std::vector<float> heard;
    s.view->addListener([&](Vec2 n) { heard.push_back(n.y); });
    engine::Canvas::forceUpdateCanvases();
    s.view->setVerticalNormalizedPosition(0.25f);
    // The offset is (1 - 0.25) * 800 = 600. It is read without a step in between, so the setter
    // has to move the content itself.
    EXPECT_NEAR(s.scrolled(), 600.0f, 1e-3);
    EXPECT_NEAR(s.view->verticalNormalizedPosition(), 0.25f, 1e-4)
        << "readable before the next pass";
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0], 0.25f, 1e-4);
    s.step();
    // The screen rect does need a step. Its y is the bottom edge: the list's top starts at 740,
    // the list is 1200 tall, and it has moved up by 600.
    EXPECT_NEAR(s.get<RectLayout>("Content").screenRect().y, 740.0f - 1200.0f + 600.0f, 1e-3);
    s.view->setVerticalNormalizedPosition(0.25f);
    EXPECT_EQ(heard.size(), 1u) << "no change, no call";
}

// Content of 150 in a 400 px viewport leaves no scroll range, so every normalized position maps to
// offset 0. A drag may still stretch the list, and the spring has to bring it back to the top.
TEST(ScrollView, ShortContentRestsAtItsPivotSide) {
    List s("", 150);
    for (float n : {1.0f, 0.0f, 0.5f}) {
        s.view->setVerticalNormalizedPosition(n);
        EXPECT_NEAR(s.scrolled(), 0.0f, 1e-3) << "nothing to scroll to";
    }
    s.drag({960, 700}, {960, 600}, 10);
    s.step(120);
    EXPECT_NEAR(s.scrolled(), 0.0f, 0.5f);
}

// The result keeps the sign of the overshoot and is never longer than it. The bound is inclusive
// because an overshoot of zero must give exactly zero, while the view size is a strict limit even
// for 5000.
TEST(ScrollView, TheRubberBandNeverReachesTheViewSize) {
    for (float over : {0.0f, 10.0f, 400.0f, 5000.0f, -300.0f}) {
        SCOPED_TRACE(over);
        const float d = ScrollView::rubberDelta(over, 400.0f);
        EXPECT_LE(std::fabs(d), std::fabs(over));
        EXPECT_LT(std::fabs(d), 400.0f);
        EXPECT_EQ(d < 0, over < 0);
    }
}
