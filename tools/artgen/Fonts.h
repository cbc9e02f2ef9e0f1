#pragma once
#include <cairo.h>

#include <string>

namespace artgen {

// The game's typeface, Comfortaa, read straight from its TTF files through
// FreeType, so the lettering never depends on what fontconfig happens to pick.
// Load once before painting starts; the faces live until the program ends.
bool loadFonts(const std::string& dir, std::string& error);
cairo_font_face_t* comfortaaBold();

// Selects `face` at `size` pixels with unhinted grey antialiasing: smooth
// outlines that scale well, and the same on every machine.
void useFont(cairo_t* cr, cairo_font_face_t* face, double size);

}  // namespace artgen
