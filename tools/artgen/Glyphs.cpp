/*
 * Builds small filled or stroked pictograms as cairo paths, with positions, line widths and corner
 * radii all given as fractions of the side s, so a glyph scales as a whole. The colour comes from
 * whatever source the caller has set, and the caller should also arrive with an empty path,
 * because a fill or stroke here consumes the entire current path. Glyphs that change line width,
 * caps, joins or the fill rule do so between cairo_save and cairo_restore, so those settings don't
 * leak into the next drawing. Saving does not cover the path itself, which is why every glyph ends
 * its outlines with a fill or a stroke.
 */
#include "tools/artgen/Glyphs.h"

#include <cmath>

#include "tools/artgen/Draw.h"

namespace artgen::glyph {

namespace {

// Triangle pointing right with rounded corners, centred on its box.
void roundTriangle(cairo_t* cr, double cx, double cy, double s, double r) {
    // With s = 100 the box runs from cx - 36 to cx + 44 and is 92 high. The offsets are uneven
    // because a right-pointing triangle carries most of its area on the left.
    double x0 = cx - s * 0.36, x1 = cx + s * 0.44, h = s * 0.46;
    double pts[3][2] = {{x0, cy - h}, {x1, cy}, {x0, cy + h}};
    cairo_new_sub_path(cr);
    for (int i = 0; i < 3; ++i) {
        // Adding 2 modulo 3 steps back one corner without a negative index: for i = 0 the
        // neighbours are corners 2 and 1.
        const double* p = pts[(i + 2) % 3];
        const double* q = pts[i];
        const double* n = pts[(i + 1) % 3];
        double lp = std::hypot(p[0] - q[0], p[1] - q[1]), ln = std::hypot(n[0] - q[0], n[1] - q[1]);
        // The edge is left r before the corner and rejoined r after it. r has to stay under half
        // the shortest edge or neighbouring cuts would overlap, and s must not be zero because the
        // edge lengths are divisors.
        double ax = q[0] + (p[0] - q[0]) * r / lp, ay = q[1] + (p[1] - q[1]) * r / lp;
        double bx = q[0] + (n[0] - q[0]) * r / ln, by = q[1] + (n[1] - q[1]) * r / ln;
        if (i == 0) cairo_move_to(cr, ax, ay);
        else cairo_line_to(cr, ax, ay);
        // Both control points sit on the corner, so the curve starts and ends in line with the two
        // edges and shows no kink.
        cairo_curve_to(cr, q[0], q[1], q[0], q[1], bx, by);
    }
    cairo_close_path(cr);
}

}  // namespace

// At s = 100 the bars cover cx - 38 to cx - 14 and cx + 14 to cx + 38, so the space between them
// is twice gap. Both go into one path and are filled together.
void pause(cairo_t* cr, double cx, double cy, double s) {
    double w = s * 0.24, h = s * 0.8, gap = s * 0.14;
    draw::roundedRect(cr, cx - gap - w, cy - h / 2, w, h, w * 0.35);
    draw::roundedRect(cr, cx + gap, cy - h / 2, w, h, w * 0.35);
    cairo_fill(cr);
}

// The small shift to the right offsets the triangle's left-heavy area; its box then spans cx -
// 0.32s to cx + 0.48s.
void play(cairo_t* cr, double cx, double cy, double s) {
    roundTriangle(cr, cx + s * 0.04, cy, s, s * 0.12);
    cairo_fill(cr);
}

void retry(cairo_t* cr, double cx, double cy, double s) {
    double r = s * 0.34;
    cairo_save(cr);
    cairo_set_line_width(cr, s * 0.13);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // cairo_arc draws a line from the current point to the start of the arc if there is one; a new
    // sub-path prevents that.
    cairo_new_sub_path(cr);
    // Angles grow clockwise because y points down. The arc runs from -63 to 243 degrees, starting
    // at the upper right, passing the bottom and leaving a 54 degree opening at the top.
    cairo_arc(cr, cx, cy, r, -M_PI * 0.35, M_PI * 1.35);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Arrow head at the open end, pointing along the arc.
    double a = -M_PI * 0.35;
    double ex = cx + r * std::cos(a), ey = cy + r * std::sin(a);
    double tx = -std::sin(a), ty = std::cos(a);   // tangent (direction of travel reversed)
    double nx = std::cos(a), ny = std::sin(a);    // outward normal
    double len = s * 0.26;
    // The tip goes against the tangent, into the opening, while the base lies 0.3 len back over
    // the stroke. The head is wide enough there to cover the stroke's round cap.
    cairo_move_to(cr, ex - tx * len * 0.9, ey - ty * len * 0.9);
    cairo_line_to(cr, ex + nx * len * 0.62 + tx * len * 0.3, ey + ny * len * 0.62 + ty * len * 0.3);
    cairo_line_to(cr, ex - nx * len * 0.62 + tx * len * 0.3, ey - ny * len * 0.62 + ty * len * 0.3);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The two by two grid is centred as a block: at s = 100 the tiles cover -39 to -5 and 5 to 39 from
// the centre on both axes.
void menu(cairo_t* cr, double cx, double cy, double s) {
    double q = s * 0.34, gap = s * 0.1;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            draw::roundedRect(cr, cx - q - gap / 2 + i * (q + gap), cy - q - gap / 2 + j * (q + gap), q, q, q * 0.28);
    cairo_fill(cr);
}

void next(cairo_t* cr, double cx, double cy, double s) {
    // The smaller, shifted triangle ends near cx + 0.28s, just short of the bar that starts at cx
    // + 0.3s.
    roundTriangle(cr, cx - s * 0.1, cy, s * 0.86, s * 0.1);
    draw::roundedRect(cr, cx + s * 0.3, cy - s * 0.38, s * 0.14, s * 0.76, s * 0.05);
    cairo_fill(cr);
}

// An arrow pointing left: a round-cornered head and a thick shaft.
void back(cairo_t* cr, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, s * 0.15);
    cairo_move_to(cr, cx + s * 0.38, cy);
    // The shaft stops 0.06s before the head's tip, so its round cap stays inside the head instead
    // of blunting the point.
    cairo_line_to(cr, cx - s * 0.3, cy);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - s * 0.02, cy - s * 0.32);
    cairo_line_to(cr, cx - s * 0.36, cy);
    cairo_line_to(cr, cx - s * 0.02, cy + s * 0.32);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void bag(cairo_t* cr, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_sub_path(cr);
    double top = cy - s * 0.14, bottom = cy + s * 0.42, w0 = s * 0.36, w1 = s * 0.42;
    cairo_move_to(cr, cx - w0, top);
    cairo_line_to(cr, cx + w0, top);
    cairo_line_to(cr, cx + w1, bottom - s * 0.06);
    cairo_curve_to(cr, cx + w1, bottom, cx + w1, bottom, cx + w1 - s * 0.06, bottom);
    cairo_line_to(cr, cx - w1 + s * 0.06, bottom);
    cairo_curve_to(cr, cx - w1, bottom, cx - w1, bottom, cx - w1, bottom - s * 0.06);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_sub_path(cr);
    // From pi to 2 pi is the upper half of the circle with y pointing down, so the handle rises
    // from the bag's top edge.
    cairo_arc(cr, cx, top, s * 0.2, M_PI, 2 * M_PI);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void gear(cairo_t* cr, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    const int teeth = 8;
    double ro = s * 0.46, ri = s * 0.34;
    cairo_new_sub_path(cr);
    for (int i = 0; i < teeth * 4; ++i) {
        double a = 2 * M_PI * i / (teeth * 4) - M_PI / 2;
        // Four points make one tooth: steps 1 and 2 lie on the outer radius, 0 and 3 on the inner
        // one. The 32 points are 11.25 degrees apart, and the change of radius between steps gives
        // the sloping flanks.
        double r = (i % 4 == 1 || i % 4 == 2) ? ro : ri;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
    // The circle must join the outline's path before the fill, since the even-odd rule then leaves
    // it as a hole whichever way it winds.
    draw::circle(cr, cx, cy, s * 0.15);
    cairo_fill(cr);
    cairo_restore(cr);
}

void cross(cairo_t* cr, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_set_line_width(cr, s * 0.16);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    double d = s * 0.3;
    cairo_move_to(cr, cx - d, cy - d);
    cairo_line_to(cr, cx + d, cy + d);
    cairo_move_to(cr, cx + d, cy - d);
    cairo_line_to(cr, cx - d, cy + d);
    // One stroke covers both diagonals, so a translucent source is not applied twice where they
    // meet.
    cairo_stroke(cr);
    cairo_restore(cr);
}

void camera(cairo_t* cr, double cx, double cy, double s) {
    draw::roundedRect(cr, cx - s * 0.46, cy - s * 0.28, s * 0.62, s * 0.56, s * 0.12);
    cairo_fill(cr);
    cairo_move_to(cr, cx + s * 0.2, cy - s * 0.06);
    cairo_line_to(cr, cx + s * 0.46, cy - s * 0.24);
    cairo_line_to(cr, cx + s * 0.46, cy + s * 0.24);
    cairo_line_to(cr, cx + s * 0.2, cy + s * 0.06);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void lock(cairo_t* cr, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_set_line_width(cr, s * 0.11);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy - s * 0.1, s * 0.2, M_PI, 2 * M_PI);
    cairo_line_to(cr, cx + s * 0.2, cy);
    // The arc started at the left end, so the left leg needs its own sub-path. Both legs run 0.04s
    // below the body's top edge, which hides their ends.
    cairo_move_to(cr, cx - s * 0.2, cy - s * 0.1);
    cairo_line_to(cr, cx - s * 0.2, cy);
    cairo_stroke(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    draw::roundedRect(cr, cx - s * 0.34, cy - s * 0.04, s * 0.68, s * 0.5, s * 0.1);
    // Keyhole as one outline, so the even-odd rule cuts it out cleanly.
    double kr = s * 0.075, ky = cy + s * 0.16;
    cairo_new_sub_path(cr);
    // Going negative from 60 to 120 degrees takes the long way, 300 degrees over the top, and
    // leaves the bottom open for the two slanted sides of the slot.
    cairo_arc_negative(cr, cx, ky, kr, M_PI / 3, 2 * M_PI / 3);
    cairo_line_to(cr, cx - s * 0.05, ky + s * 0.16);
    cairo_line_to(cr, cx + s * 0.05, ky + s * 0.16);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

void check(cairo_t* cr, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_set_line_width(cr, s * 0.16);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, cx - s * 0.32, cy + s * 0.02);
    cairo_line_to(cr, cx - s * 0.08, cy + s * 0.26);
    cairo_line_to(cr, cx + s * 0.34, cy - s * 0.24);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void speaker(cairo_t* cr, double cx, double cy, double s) {
    // Moving the horn left makes room for the waves: it starts at cx - 0.42s, and the outer wave,
    // half its line width included, ends at cx + 0.42s.
    double x = cx - s * 0.12;
    cairo_move_to(cr, x - s * 0.3, cy - s * 0.13);
    cairo_line_to(cr, x - s * 0.12, cy - s * 0.13);
    cairo_line_to(cr, x + s * 0.12, cy - s * 0.34);
    cairo_line_to(cr, x + s * 0.12, cy + s * 0.34);
    cairo_line_to(cr, x - s * 0.12, cy + s * 0.13);
    cairo_line_to(cr, x - s * 0.3, cy + s * 0.13);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_set_line_width(cr, s * 0.08);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double r : {s * 0.2, s * 0.36}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + s * 0.14, cy, r, -M_PI / 4, M_PI / 4);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace artgen::glyph
