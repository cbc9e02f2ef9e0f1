#pragma once
#include <cairo.h>

// Simple pictograms for icons and badges. Each draws with the context's
// current source, centred on (cx, cy), fitting a square of side s.
namespace artgen::glyph {

void pause(cairo_t* cr, double cx, double cy, double s);
void play(cairo_t* cr, double cx, double cy, double s);
void retry(cairo_t* cr, double cx, double cy, double s);
void menu(cairo_t* cr, double cx, double cy, double s);
void next(cairo_t* cr, double cx, double cy, double s);
void back(cairo_t* cr, double cx, double cy, double s);
void bag(cairo_t* cr, double cx, double cy, double s);
void gear(cairo_t* cr, double cx, double cy, double s);
void cross(cairo_t* cr, double cx, double cy, double s);
void camera(cairo_t* cr, double cx, double cy, double s);
void lock(cairo_t* cr, double cx, double cy, double s);
void check(cairo_t* cr, double cx, double cy, double s);
void speaker(cairo_t* cr, double cx, double cy, double s);

}  // namespace artgen::glyph
