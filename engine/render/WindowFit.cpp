#include "engine/render/WindowFit.h"

#include <algorithm>

namespace engine {

ScreenRect firstWindowPlace(ScreenRect usable, ScreenRect screen) {
    // Some desktops report no usable area (or a bogus one): use the screen.
    if (usable.w <= 0 || usable.h <= 0) usable = screen;
    usable.w = std::min(usable.w, screen.w > 0 ? screen.w : usable.w);
    usable.h = std::min(usable.h, screen.h > 0 ? screen.h : usable.h);
    // A twentieth of the height on each side leaves room for a title bar
    // and keeps the window from touching the screen's edges.
    const int margin = std::max(8, usable.h / 20);
    const int roomW = std::max(16, usable.w - 2 * margin);
    const int roomH = std::max(9, usable.h - 2 * margin);
    // Whole multiples of 16 x 9, so the window is exactly 16:9.
    const int units = std::max(1, std::min(roomW / 16, roomH / 9));
    ScreenRect r;
    r.w = units * 16;
    r.h = units * 9;
    r.x = usable.x + (usable.w - r.w) / 2;
    r.y = usable.y + (usable.h - r.h) / 2;
    return r;
}

}  // namespace engine
