/*
 * Checks where a grid puts its children, first by arithmetic alone and then in a running scene.
 * The first two tests configure a bare GridLayout and ask it for cell rectangles and sizes, with
 * no world or canvas, against positions worked out by hand. The last one loads a scroll list, adds
 * tiles in code and reads their screen rectangles after a layout pass. Rectangles are given by
 * their bottom-left corner with y running up, so a higher row has a larger y.
 */
#include <gtest/gtest.h>

#include "engine/ui/GridLayout.h"
#include "engine/ui/ScrollView.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::GridLayout;
using engine::Rect;
using engine::Vec2;

namespace {

// Cells of 100 x 50 with 10 x 20 spacing, 5 px padding, in a 400 x 300
// rectangle whose bottom-left is at the origin.
struct GridSetup {
    // Only what varies between cases; configure fixes the cell size, spacing and padding.
    GridLayout::Constraint constraint;
    // Columns or rows, depending on the constraint. The Flexible cases pass 0, as their columns
    // come from the width of the box.
    int count;
    GridLayout::Corner corner;
    GridLayout::Axis axis;
};
GridSetup grid(GridLayout::Constraint constraint, int count, GridLayout::Corner corner,
               GridLayout::Axis axis) {
    return {constraint, count, corner, axis};
}
// Leaves childAlignment alone, so a test that wants another alignment sets it on the grid itself.
// Neighbouring cells end up 110 apart across (100 + 10) and 70 apart up and down (50 + 20).
void configure(GridLayout& g, const GridSetup& s) {
    g.cellSize = {100, 50};
    g.spacing = {10, 20};
    g.padding = {5, 5, 5, 5};
    g.constraint = s.constraint;
    g.constraintCount = s.count;
    g.startCorner = s.corner;
    g.startAxis = s.axis;
}

}  // namespace

TEST(GridLayout, PutsEachChildInItsCell) {
    using C = GridLayout::Constraint;
    using K = GridLayout::Corner;
    using A = GridLayout::Axis;
    // Padding leaves 390 x 290 inside, so the top row's bottom edge is at 300 - 5 - 50 = 245 and
    // the next at 175. Three columns take 320, while a fourth would need 430.
    const Rect box{0, 0, 400, 300};
    struct Case {
        const char* name;
        GridSetup g;
        int index, count;
        Vec2 bottomLeft;
    };
    // The start corner changes the order within the block, not where the block sits. From the
    // upper right, index 0 takes the third column, 5 + 2 * 110 = 225, not the box's right edge.
    // From the lower left, 7 children in 3 columns make 3 rows, so index 0 is in the third row
    // down, 245 - 2 * 70 = 105.
    const Case cases[] = {
        {"first cell, top-left", grid(C::Flexible, 0, K::UpperLeft, A::Horizontal), 0, 7, {5, 245}},
        {"flexible: three columns fit in 400",
         grid(C::Flexible, 0, K::UpperLeft, A::Horizontal),
         3,
         7,
         {5, 175}},
        {"second of a row", grid(C::Flexible, 0, K::UpperLeft, A::Horizontal), 1, 7, {115, 245}},
        {"two fixed columns wrap sooner",
         grid(C::FixedColumnCount, 2, K::UpperLeft, A::Horizontal),
         2,
         7,
         {5, 175}},
        {"vertical axis fills a column first",
         grid(C::FixedRowCount, 3, K::UpperLeft, A::Vertical),
         1,
         7,
         {5, 175}},
        {"vertical axis, next column",
         grid(C::FixedRowCount, 3, K::UpperLeft, A::Vertical),
         3,
         7,
         {115, 245}},
        {"from the upper right",
         grid(C::FixedColumnCount, 3, K::UpperRight, A::Horizontal),
         0,
         7,
         {225, 245}},
        {"from the lower left",
         grid(C::FixedColumnCount, 3, K::LowerLeft, A::Horizontal),
         0,
         7,
         {5, 105}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridLayout g;
        configure(g, c.g);
        Rect r = g.cellRect(c.index, c.count, box);
        EXPECT_NEAR(r.x, c.bottomLeft.x, 1e-3);
        EXPECT_NEAR(r.y, c.bottomLeft.y, 1e-3);
        EXPECT_NEAR(r.w, 100, 1e-3);
        EXPECT_NEAR(r.h, 50, 1e-3);
    }
}

TEST(GridLayout, CentredBlockAndPreferredSize) {
    GridLayout g;
    configure(g, grid(GridLayout::Constraint::FixedColumnCount, 2, GridLayout::Corner::UpperLeft,
                      GridLayout::Axis::Horizontal));
    g.childAlignment = engine::Alignment::MiddleCenter;
    // Two columns are 210 wide in a 390-wide inside: 90 spare on each side.
    Rect r = g.cellRect(0, 4, {0, 0, 400, 300});
    EXPECT_NEAR(r.x, 95, 1e-3);
    // Two rows are 120 tall in a 290-tall inside: 85 spare above.
    EXPECT_NEAR(r.y + r.h, 300 - 5 - 85, 1e-3);
    // Five children in 2 columns need 3 rows, giving 220 x 200. With no children the fixed columns
    // still claim their width, but the height shrinks to the padding, 5 + 5.
    EXPECT_EQ(g.preferredSize(5, 400), (Vec2{5 + 210 + 5, 5 + 3 * 50 + 2 * 20 + 5}));
    EXPECT_EQ(g.preferredSize(0, 400), (Vec2{5 + 210 + 5, 10}));
}

TEST(GridLayout, TilesAddedInCodeFillTheGridAndGrowAScrollList) {
    UiWorld s;
    // A daily-reward window: a list of 4 columns of 100 x 100 tiles in a
    // 430 x 230 viewport; the content grows with its tiles.
    const std::string content = R"({ "name": "Days", "components": [
        { "type": "RectLayout", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
          "sizeDelta": [0, 0] },
        { "type": "GridLayout", "cellSize": [100, 100], "spacing": [10, 10],
          "constraint": "FixedColumnCount", "constraintCount": 4, "fitHeight": true } ] })";
    // Four tiles and three gaps, 4 * 100 + 3 * 10, fill the 430 width exactly. The content hangs
    // from the window's top edge by its anchors and pivot, so added rows extend it downwards.
    const std::string list = widget("Window", {960, 540}, {430, 230},
                                    R"({ "type": "RectMask" }, { "type": "ScrollView",
                                         "content": "Days", "horizontal": false })",
                                    content);
    ASSERT_EQ(s.load(canvas("Canvas", 0, list)), "");
    s.step();
    engine::Object& days = s.object("Days");
    for (int i = 0; i < 10; ++i) {
        engine::Object& tile = s.world.createObject("Day " + std::to_string(i + 1));
        tile.addComponent<engine::RectLayout>();
        tile.setParent(&days);  // keeps its world position: the grid moves it anyway
        tile.transform().setLocalScale({1, 1, 1});
    }
    // Lays out at once, without a world step, so the rectangles can be read straight away.
    engine::Canvas::forceUpdateCanvases();
    // Three rows: 3 * 100 + 2 * 10.
    EXPECT_NEAR(s.get<engine::RectLayout>("Days").screenRect().h, 320, 1e-3);
    const Rect& w = s.get<engine::RectLayout>("Window").screenRect();
    // Day 6 has index 5: with 4 columns that is column 1, row 1, one step of 110 right and one
    // down.
    const Rect& day6 = s.get<engine::RectLayout>("Day 6").screenRect();
    EXPECT_NEAR(day6.x, w.x + 110, 1e-3) << "second column";
    EXPECT_NEAR(day6.y + day6.h, w.y + w.h - 110, 1e-3) << "second row";

    // Snapping the list to its last row.
    auto& view = s.get<engine::ScrollView>("Window");
    // 0 is the bottom end of the list. The content is 320 tall in a 230 window, so it moves up by
    // 90, and the last row, which holds Day 10, rests on the window's bottom edge.
    view.setVerticalNormalizedPosition(0.0f);
    s.step();
    const Rect& day10 = s.get<engine::RectLayout>("Day 10").screenRect();
    EXPECT_NEAR(day10.y, w.y, 1e-3);

    // A tile moved in code snaps back into its cell at the next pass.
    s.object("Day 1").transform().setLocalPosition({500, 500, 0});
    s.step();
    // Day 1 is in the first column, so its left edge is the window's. Its height is another
    // matter, as the list is still scrolled to the bottom.
    EXPECT_NEAR(s.get<engine::RectLayout>("Day 1").screenRect().x, w.x, 1e-3);
}
