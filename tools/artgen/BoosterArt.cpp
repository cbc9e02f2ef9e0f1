// The player's boosters: the anti-obstacle rocket and its aiming marker.
// Friendly things glow cyan, to tell them from the red of danger.

#include <cmath>

#include "tools/artgen/Catalog.h"
#include "tools/artgen/Draw.h"
#include "tools/artgen/Image.h"

namespace artgen {

namespace {

const Rgba kFriend = hex(0x4de1ff);

// The fins, hull, bands and window go on a separate image so that only their outline feeds the
// shadow. The glow and flame go straight onto `img` first, and the body painted last covers the
// flame's root. The x positions are fixed pixels for a 112 by 48 canvas, nose toward +x; only `cy`
// follows the image height.
void paintRocket(Image& img) {
    cairo_t* cr = img.cr();
    double cy = img.height() / 2.0;
    Image body(img.width(), img.height());
    cairo_t* bc = body.cr();
    draw::linear(bc, 0, 0, 0, img.height(), {{0, hex(0x9af0ff)}, {0.5, hex(0x1fb8e8)}, {1, hex(0x0b4f8a)}});
    // Both fins form one closed shape with a notch at x = 20; the hull drawn next covers its
    // middle. The fin tips lie at cy ± 21, which is 3 to 45 on a canvas 48 high.
    cairo_move_to(bc, 40, cy - 7);
    cairo_curve_to(bc, 30, cy - 12, 22, cy - 20, 14, cy - 21);
    cairo_line_to(bc, 20, cy);
    cairo_line_to(bc, 14, cy + 21);
    cairo_curve_to(bc, 22, cy + 20, 30, cy + 12, 40, cy + 7);
    cairo_close_path(bc);
    cairo_fill(bc);
    draw::linear(bc, 0, cy - 10, 0, cy + 10,
                 {{0, hex(0xffffff)}, {0.4, hex(0xe4ecff)}, {0.8, hex(0x8f98c0)}, {1, hex(0x4a5078)}});
    cairo_move_to(bc, 20, cy - 9);
    cairo_line_to(bc, 78, cy - 9);
    cairo_curve_to(bc, 96, cy - 9, 104, cy - 4, 108, cy);
    cairo_curve_to(bc, 104, cy + 4, 96, cy + 9, 78, cy + 9);
    cairo_line_to(bc, 20, cy + 9);
    cairo_close_path(bc);
    cairo_fill(bc);
    draw::linear(bc, 0, cy - 9, 0, cy + 9, {{0, hex(0x9af0ff)}, {0.5, kFriend}, {1, hex(0x1570b0)}});
    // Both bands share one path and one fill. They stand on the hull's straight stretch, x = 20 to
    // 78, and match its height of 18, so they don't stick out.
    cairo_rectangle(bc, 56, cy - 9, 6, 18);
    cairo_rectangle(bc, 30, cy - 9, 4, 18);
    cairo_fill(bc);
    // Cockpit window.
    draw::radialFocus(bc, 83, cy - 3, 85, cy, 5, {{0, hex(0xffffff)}, {0.4, hex(0x7fe8ff)}, {1, hex(0x0f3a6e)}});
    draw::circle(bc, 85, cy, 4.5);
    cairo_fill(bc);
    // Blue-white exhaust.
    draw::glow(cr, 16, cy, 18, kFriend.withAlpha(0.8f));
    draw::linear(cr, 0, 0, 22, 0, {{0, hex(0x4de1ff, 0)}, {0.5, hex(0x9af0ff, 0.9f)}, {1, hex(0xffffff)}});
    cairo_move_to(cr, 22, cy - 6);
    cairo_curve_to(cr, 12, cy - 5, 4, cy - 1, 0, cy);
    cairo_curve_to(cr, 4, cy + 1, 12, cy + 5, 22, cy + 6);
    cairo_close_path(cr);
    cairo_fill(cr);
    draw::shadow(img, body, 0, 2, 4, hex(0x05030f, 0.5f));
    img.paint(body);
}

// Aim marker: a ring with four inward ticks and a centre dot, warm gold so it
// stands out against both the blue space and the red hazards.
void paintCrosshair(Image& img) {
    // `c` serves as both x and y, so the canvas must be square. At 128 pixels, c = 64 and R =
    // 44.8.
    double c = img.width() / 2.0, R = c * 0.7;
    const Rgba gold = hex(0xffd166);
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    draw::source(sc, gold);
    cairo_set_line_cap(sc, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(sc, 4);
    for (int i = 0; i < 4; ++i) {
        // Trimming 0.22 radians at both ends leaves a gap of about 20 pixels around each axis
        // (44.8 * 0.22 = 9.9 a side), room for the ticks.
        double a0 = i * M_PI / 2 + 0.22, a1 = (i + 1) * M_PI / 2 - 0.22;
        // Without a new subpath, cairo would draw a line from the previous arc's end to this one's
        // start.
        cairo_new_sub_path(sc);
        cairo_arc(sc, c, c, R, a0, a1);
    }
    cairo_stroke(sc);
    cairo_set_line_width(sc, 5);
    for (int i = 0; i < 4; ++i) {
        double a = i * M_PI / 2;
        cairo_move_to(sc, c + (R + 12) * std::cos(a), c + (R + 12) * std::sin(a));
        cairo_line_to(sc, c + (R - 14) * std::cos(a), c + (R - 14) * std::sin(a));
    }
    cairo_stroke(sc);
    cairo_set_line_width(sc, 2);
    draw::circle(sc, c, c, R * 0.35);
    cairo_stroke(sc);
    draw::circle(sc, c, c, 4);
    cairo_fill(sc);
    // The wide bright halo goes down first, the tight dark edge over it and the sharp marker last.
    draw::shadow(img, shape, 0, 0, 10, hex(0xff9a2a, 0.9f));
    draw::shadow(img, shape, 0, 2, 3, hex(0x2a1000, 0.6f));
    img.paint(shape);
}

}  // namespace

void addBoosterArt(Catalog& c) {
    c.add("booster/rocket", 112, 48, paintRocket);
    c.add("booster/crosshair", 128, 128, paintCrosshair);
}

}  // namespace artgen
