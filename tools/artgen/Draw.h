#pragma once
#include <cairo.h>

#include <initializer_list>
#include <utility>

#include "tools/artgen/Color.h"

namespace artgen {

class Image;

// Cairo conveniences shared by the painters.
namespace draw {

using Stop = std::pair<double, Rgba>;

void source(cairo_t* cr, const Rgba& c);
void linear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
void radial(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops);
// Radial gradient whose inner circle sits at (fx, fy): an off-centre highlight.
void radialFocus(cairo_t* cr, double fx, double fy, double cx, double cy, double r,
                 std::initializer_list<Stop> stops);

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A star of `points` tips; `round` in [0, 1] softens the tips and notches.
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation,
          double round = 0.0);
void circle(cairo_t* cr, double cx, double cy, double r);

// Soft round light: colour at the centre falling off smoothly to nothing at r.
void glow(cairo_t* cr, double cx, double cy, double r, const Rgba& c);

// Paints a blurred, tinted copy of `shape` into `dst`, offset by (dx, dy): a
// drop shadow when dark, a halo when bright. Paint the shape itself afterwards.
void shadow(Image& dst, const Image& shape, double dx, double dy, float blur, const Rgba& c);

}  // namespace draw
}  // namespace artgen
