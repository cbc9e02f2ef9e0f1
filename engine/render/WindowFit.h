#pragma once

namespace engine {

// A rectangle on the desktop, in window points (SDL's screen coordinates).
struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Where the first window opens: the largest 16:9 rectangle that fits the
// display's usable area (the screen less task bars and docks) with a margin
// on every side for the window's frame, centred in that area, and never
// larger than the whole screen.
ScreenRect firstWindowPlace(ScreenRect usable, ScreenRect screen);

}  // namespace engine
