#pragma once
#include "engine/core/Vec.h"

namespace engine {

// The game draws into a fixed 16:9 logical screen (1920 x 1080 logical
// pixels) that is scaled to fit the window and centred, with bars on the
// sides or at the top and bottom. Rendering and pointer input use this one
// mapping, so a tap lands where the player sees the thing they tapped.
struct Letterbox {
    static constexpr int logicalWidth = 1920;
    static constexpr int logicalHeight = 1080;

    // The window's drawable size in pixels (HiDPI: not the window size in points).
    int windowWidth = logicalWidth;
    int windowHeight = logicalHeight;

    float scale() const {
        float sx = static_cast<float>(windowWidth) / logicalWidth;
        float sy = static_cast<float>(windowHeight) / logicalHeight;
        return sx < sy ? sx : sy;
    }
    // Top-left corner of the logical screen inside the window, in window pixels.
    Vec2 offset() const {
        float s = scale();
        return {(windowWidth - logicalWidth * s) * 0.5f, (windowHeight - logicalHeight * s) * 0.5f};
    }
    // Window pixels -> logical pixels (may fall outside 0..size inside the bars).
    Vec2 toLogical(Vec2 window) const {
        float s = scale();
        Vec2 o = offset();
        return {(window.x - o.x) / s, (window.y - o.y) / s};
    }
    Vec2 toWindow(Vec2 logical) const {
        float s = scale();
        Vec2 o = offset();
        return {logical.x * s + o.x, logical.y * s + o.y};
    }
    bool insideLogical(Vec2 logical) const {
        return logical.x >= 0 && logical.y >= 0 && logical.x < logicalWidth &&
               logical.y < logicalHeight;
    }
};

}  // namespace engine
