/*
 * Checks how a widget's rectangle is worked out, first as plain arithmetic and then inside a
 * running canvas. The table tests call the static functions place and scaleFor directly and need
 * no world. The others load a JSON scene, where an empty string from load means success, and step
 * the world so that changed fields and transforms reach each other and the screen rects. Screen
 * coordinates are pixels with y growing upwards, and a rect's x and y are its bottom-left corner.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectLayout.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::Rect;
using engine::RectLayout;
using engine::Vec2;

namespace {

// Takes the actual rect first and the expected one second. A mismatch is reported at these lines
// and not at the caller's, so callers that loop over a table need a SCOPED_TRACE to show which
// case failed.
void expectRect(const Rect& r, const Rect& e) {
    EXPECT_NEAR(r.x, e.x, 1e-3);
    EXPECT_NEAR(r.y, e.y, 1e-3);
    EXPECT_NEAR(r.w, e.w, 1e-3);
    EXPECT_NEAR(r.h, e.h, 1e-3);
}

// Parent: 400 x 200 centred on its pivot, so its local rect is (-200, -100, 400, 200).
const Rect kParent{-200, -100, 400, 200};

// On each axis the size is the anchor span in the parent plus sizeDelta, and the pivot sits at its
// own fraction of that span plus anchoredPosition. In the left half case the span in x runs from
// -200 to 0, so the width is 200 and the pivot lands at -200 + 5 = -195.
struct PlaceCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Vec2 localPosition;  // the pivot relative to the parent's pivot
    Rect inParent;       // the child's rect in the parent's local space
};
// Equal anchors make the span zero, so sizeDelta is the whole size. With the anchors apart it is a
// difference: -40 on the 400 x 200 parent leaves 360 x 160. A pivot may lie outside 0..1: at 2,
// with a width of 50, the left edge is 100 to the left of the pivot.
const PlaceCase placeCases[] = {
    {"centred, fixed size",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {100, 50},
     {0, 0},
     {0, 0},
     {-50, -25, 100, 50}},
    {"fixed size moved right",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {100, 50},
     {30, -10},
     {30, -10},
     {-20, -35, 100, 50}},
    {"top-left corner, pivot top-left",
     {0, 1},
     {0, 1},
     {0, 1},
     {80, 40},
     {10, -10},
     {-190, 90},
     {-190, 50, 80, 40}},
    {"bottom-right corner, pivot bottom-right",
     {1, 0},
     {1, 0},
     {1, 0},
     {80, 40},
     {0, 0},
     {200, -100},
     {120, -100, 80, 40}},
    {"stretched over all of it",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     {0, 0},
     {-200, -100, 400, 200}},
    {"stretched with a 20 px margin",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {-40, -40},
     {0, 0},
     {0, 0},
     {-180, -80, 360, 160}},
    {"stretched along the top edge, hanging down",
     {0, 1},
     {1, 1},
     {0.5f, 1},
     {0, 60},
     {0, 0},
     {0, 100},
     {-200, 40, 400, 60}},
    {"left half, pivot at its left edge",
     {0, 0},
     {0.5f, 1},
     {0, 0.5f},
     {0, 0},
     {5, 0},
     {-195, 0},
     {-195, -100, 200, 200}},
    {"pivot outside the rect",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {2, 0.5f},
     {50, 50},
     {0, 0},
     {0, 0},
     {-100, -25, 50, 50}},
};

}  // namespace

TEST(RectLayout, PlacesAChildFromAnchorsPivotSizeAndOffset) {
    for (const auto& c : placeCases) {
        SCOPED_TRACE(c.name);
        RectLayout::Placement p = RectLayout::place(kParent, c.anchorMin, c.anchorMax, c.pivot,
                                                    c.sizeDelta, c.anchoredPosition);
        EXPECT_EQ(p.localPosition, c.localPosition);
        // The placed rect is relative to the child's own pivot, so the pivot's position is added
        // to bring it into the parent's space. For the bottom-right case that is (-80, 0) + (200,
        // -100) = (120, -100).
        expectRect({p.rect.x + p.localPosition.x, p.rect.y + p.localPosition.y, p.rect.w, p.rect.h},
                   c.inParent);
    }
}

// Each level is laid out in canvas units and the scale is applied on the way to the screen. The
// panel's top-right pivot is at (1280 - 20, 720 - 20) = (1260, 700) units, which is (1890, 1050)
// px. Group has no RectLayout of its own, and Dot gives only a size, so this also covers the
// centred default anchors and pivot.
TEST(RectLayout, NestedWidgetsLandOnTheScreenThroughTheCanvasScale) {
    UiWorld s;
    // A 1280 x 720 reference is scaled by 1.5 onto the 1920 x 1080 screen.
    ASSERT_EQ(s.load(R"({ "name": "Canvas", "components": [
        { "type": "Canvas", "referenceResolution": [1280, 720] } ],
      "children": [
        { "name": "Panel", "components": [
            { "type": "RectLayout", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
              "sizeDelta": [400, 300], "anchoredPosition": [-20, -20] } ],
          "children": [
            { "name": "Bar", "components": [
                { "type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                  "sizeDelta": [-20, 40], "anchoredPosition": [0, 10] } ] },
            { "name": "Group", "position": [0, 0],
              "children": [
                { "name": "Dot", "components": [
                    { "type": "RectLayout", "sizeDelta": [10, 10] } ] } ] } ] } ] })"),
              "");
    s.step();
    // Panel: 400 x 300 units at the top-right, 20 units in: 600 x 450 px
    // from (1290, 600) to (1890, 1050).
    expectRect(s.get<RectLayout>("Panel").screenRect(), {1290, 600, 600, 450});
    // Bar: along the panel's bottom, 10 units up, 10 units in on each side.
    expectRect(s.get<RectLayout>("Bar").screenRect(), {1305, 615, 570, 60});
    // A plain group covers its parent; the dot sits at the group's centre.
    expectRect(s.get<RectLayout>("Dot").screenRect(), {1582.5f, 817.5f, 15, 15});
    // The panel's centre in x is 1290 + 600 / 2 = 1590, and Dot's pivot is its own centre, 7.5 px
    // right of its left edge.
    EXPECT_NEAR(s.object("Dot").transform().position().x, 1590, 1e-3)
        << "a widget's world position is its pivot on the screen";
}

// The offset and the transform can both be written from outside, and a step brings the other one
// into line. Pointer is anchored at the screen's bottom-left corner at a scale of 1, so its world
// position and its anchoredPosition are the same numbers.
TEST(RectLayout, ATransformMovedInCodeIsKeptAsTheNewOffset) {
    UiWorld s;
    const std::string pointer = widget("Pointer", {300, 200}, {40, 40}, "");
    ASSERT_EQ(s.load(canvas("Canvas", 0, pointer)), "");
    s.step();
    auto& r = s.get<RectLayout>("Pointer");
    expectRect(r.screenRect(), {280, 180, 40, 40});

    // An aiming pointer follows the finger by setting its world position.
    s.object("Pointer").transform().setPosition({1500, 700, 0});
    s.step();
    EXPECT_EQ(r.anchoredPosition, (Vec2{1500, 700}));
    expectRect(r.screenRect(), {1480, 680, 40, 40});

    // And code that sets the offset moves the transform.
    r.anchoredPosition = {100, 100};
    s.step();
    EXPECT_EQ(s.object("Pointer").transform().position().xy(), (Vec2{100, 100}));
    s.step(3);
    EXPECT_EQ(r.anchoredPosition, (Vec2{100, 100})) << "its own write is not mistaken for a move";
}

// The pivot is the bottom-left corner here, so that corner stays at (100, 100) while 200 x 100
// halves to 100 x 50.
TEST(RectLayout, ScaleShrinksTheRectangleAboutThePivot) {
    UiWorld s;
    ASSERT_EQ(s.load(canvas("Canvas", 0, R"({ "name": "Pop", "scale": 0.5, "components": [
        { "type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "sizeDelta": [200, 100], "anchoredPosition": [100, 100] } ] })")),
              "");
    s.step();
    expectRect(s.get<RectLayout>("Pop").screenRect(), {100, 100, 100, 50});
}

TEST(RectLayout, SetSizeKeepsTheAnchors) {
    UiWorld s;
    ASSERT_EQ(s.load(canvas("Canvas", 0, R"({ "name": "Strip", "components": [
        { "type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
          "sizeDelta": [0, 100] } ] })")),
              "");
    s.step();
    auto& r = s.get<RectLayout>("Strip");
    // The anchors span the full 1920 px in x and nothing in y, so a size of 1000 x 50 is stored as
    // 1000 - 1920 = -920 and 50. The field changes at once, while the screen rect is read after a
    // step. Centred on x 960, the strip then starts at 960 - 500 = 460.
    r.setSize({1000, 50});
    EXPECT_EQ(r.sizeDelta, (Vec2{-920, 50}));
    s.step();
    expectRect(r.screenRect(), {460, 0, 1000, 50});
}

TEST(Canvas, ScalesFromTheReferenceResolution) {
    using Mode = engine::Canvas::ScaleMode;
    struct Case {
        const char* name;
        Mode mode;
        Vec2 reference;
        float match, factor, expected;
    };
    const Case cases[] = {
        {"the logical screen itself", Mode::ScaleWithScreenSize, {1920, 1080}, 0, 1, 1.0f},
        {"half-size reference, by width", Mode::ScaleWithScreenSize, {960, 540}, 0, 1, 2.0f},
        {"4:3 reference matched by width", Mode::ScaleWithScreenSize, {1024, 768}, 0, 1, 1.875f},
        {"4:3 reference matched by height", Mode::ScaleWithScreenSize, {1024, 768}, 1, 1, 1.40625f},
        {"half way, in log space", Mode::ScaleWithScreenSize, {960, 1080}, 0.5f, 1, 1.41421356f},
        {"constant pixel size", Mode::ConstantPixelSize, {1, 1}, 0, 0.75f, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(engine::Canvas::scaleFor(c.mode, c.reference, c.match, c.factor, {1920, 1080}),
                    c.expected, 1e-5);
    }
}
