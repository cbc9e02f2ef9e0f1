/*
 * Wraps cairo calls that the painters repeat. `source` and the gradient functions replace the
 * context's current source, while `roundedRect`, `star` and `circle` only add a closed subpath, so
 * the caller must set a source and then fill or stroke. `glow` does both steps itself and leaves
 * its gradient as the source. `shadow` works on whole images instead of a context.
 */
#include "tools/artgen/Draw.h"

#include <cmath>

#include "tools/artgen/Image.h"

namespace artgen::draw {

namespace {

void addStops(cairo_pattern_t* p, std::initializer_list<Stop> stops) {
    for (const auto& [at, c] : stops) cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
}

void useAndRelease(cairo_t* cr, cairo_pattern_t* p) {
    // The context takes its own reference here, so dropping ours next leaves the pattern alive for
    // as long as it is the source.
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

}  // namespace

void source(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void linear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStops(p, stops);
    useAndRelease(cr, p);
}

void radial(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    addStops(p, stops);
    useAndRelease(cr, p);
}

void radialFocus(cairo_t* cr, double fx, double fy, double cx, double cy, double r,
                 std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(fx, fy, 0, cx, cy, r);
    addStops(p, stops);
    useAndRelease(cr, p);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the corner arcs overlap: a 40 by 10 box with
    // r = 8 gets 5.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation,
          double round) {
    int n = points * 2;
    auto vertex = [&](int i, double& x, double& y) {
        // Even indices are tips and odd ones notches, starting at the top. With 4 points and no
        // rotation, i = 0 is at -90 degrees, i = 1 a notch at -45 and i = 2 a tip at 0.
        double a = rotation - M_PI / 2 + M_PI * i / points;
        double r = (i % 2 == 0) ? outer : inner;
        x = cx + r * std::cos(a);
        y = cy + r * std::sin(a);
    };
    cairo_new_sub_path(cr);
    if (round <= 0) {
        for (int i = 0; i < n; ++i) {
            double x, y;
            vertex(i, x, y);
            if (i == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        return;
    }
    // Rounded corners: cut each corner at `round` of the way to its neighbours
    // and join the cuts with a curve through the corner.
    for (int i = 0; i < n; ++i) {
        double px, py, x, y, nx, ny;
        // Adding n keeps the index from going negative: for i = 0 and n = 8 it gives 7.
        vertex((i + n - 1) % n, px, py);
        vertex(i, x, y);
        vertex((i + 1) % n, nx, ny);
        // At `round` = 1 the cuts reach the middle of each edge, where neighbouring corners meet
        // without crossing.
        double t = round * 0.5;
        double ax = x + (px - x) * t, ay = y + (py - y) * t;
        double bx = x + (nx - x) * t, by = y + (ny - y) * t;
        if (i == 0) cairo_move_to(cr, ax, ay);
        else cairo_line_to(cr, ax, ay);
        cairo_curve_to(cr, x, y, x, y, bx, by);
    }
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void glow(cairo_t* cr, double cx, double cy, double r, const Rgba& c) {
    radial(cr, cx, cy, 0, r,
           {{0.0, c}, {0.25, c.withAlpha(c.a * 0.55f)}, {0.55, c.withAlpha(c.a * 0.18f)},
            {1.0, c.withAlpha(0)}});
    // The circle joins whatever path is still pending, and the fill would paint that too, so
    // callers should start with an empty path.
    circle(cr, cx, cy, r);
    cairo_fill(cr);
}

void shadow(Image& dst, const Image& shape, double dx, double dy, float blur, const Rgba& c) {
    // Blurring a copy keeps `shape` sharp for the caller to paint on top.
    Image soft = shape.copy();
    soft.blur(blur);
    dst.paintMask(soft, dx, dy, c);
}

}  // namespace artgen::draw
