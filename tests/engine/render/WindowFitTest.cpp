#include <gtest/gtest.h>

#include "engine/render/WindowFit.h"

using engine::ScreenRect;

// The first window: the largest 16:9 size inside the usable area less a
// margin of a twentieth of its height on each side, centred in that area.
TEST(WindowFit, TheFirstWindowIsTheLargest16By9ThatFitsCentred) {
    struct Case {
        const char* name;
        ScreenRect usable, screen, expected;
    };
    const Case cases[] = {
        // Margin 54: room 1812 x 972, so 108 units of 16 x 9.
        {"full HD, nothing reserved", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {96, 54, 1728, 972}},
        // A 40-point task bar at the top: margin 52, room 1816 x 936 -> 104 units.
        {"full HD under a top bar", {0, 40, 1920, 1040}, {0, 0, 1920, 1080}, {128, 92, 1664, 936}},
        // Tall screen: the width decides. Margin 51, room 1178 x 922 -> 73 units.
        {"5:4", {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {56, 183, 1168, 657}},
        // Ultra-wide: the height decides. Margin 72, room 3296 x 1296 -> 144 units.
        {"ultra-wide", {0, 0, 3440, 1440}, {0, 0, 3440, 1440}, {568, 72, 2304, 1296}},
        // A second display to the right keeps its own origin.
        {"display at x 1920", {1920, 0, 1920, 1080}, {1920, 0, 1920, 1080}, {2016, 54, 1728, 972}},
        // No usable area reported: the screen is used.
        {"no usable area", {0, 0, 0, 0}, {0, 0, 1920, 1080}, {96, 54, 1728, 972}},
        // A usable area reported larger than the screen is cut to the screen.
        {"usable larger than the screen",
         {0, 0, 4000, 3000},
         {0, 0, 1280, 720},
         {64, 36, 1152, 648}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect r = engine::firstWindowPlace(c.usable, c.screen);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w * 9, r.h * 16) << "exactly 16:9";
        EXPECT_LE(r.w, c.screen.w);
        EXPECT_LE(r.h, c.screen.h);
    }
}
