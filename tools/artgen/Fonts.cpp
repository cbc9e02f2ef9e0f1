/*
 * Opens a bold font file with FreeType, wraps it as a cairo face and sets up contexts to draw with
 * it. `loadFonts` fills the file-level pointers that `comfortaaBold` reads, so until it has
 * succeeded the getter returns null. After a success, further calls return true and ignore `dir`;
 * if the font could not be opened, the next call tries again.
 */
#include "tools/artgen/Fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace artgen {

namespace {

FT_Library library = nullptr;
cairo_font_face_t* bold = nullptr;
// Cairo identifies the attached data by this key's address, so its contents don't matter.
const cairo_user_data_key_t kFaceKey{};

cairo_font_face_t* load(const std::string& path, std::string& error) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        error = "cannot read font " + path;
        return nullptr;
    }
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    // cairo keeps the face as long as it needs it; FreeType's face goes with it.
    cairo_font_face_set_user_data(cf, &kFaceKey, face,
                                  [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
    return cf;
}

}  // namespace

bool loadFonts(const std::string& dir, std::string& error) {
    if (!library && FT_Init_FreeType(&library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    if (!bold) bold = load(dir + "/Comfortaa-Bold.ttf", error);
    return bold != nullptr;
}

cairo_font_face_t* comfortaaBold() { return bold; }

void useFont(cairo_t* cr, cairo_font_face_t* face, double size) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, o);
    // The context has copied the options by now, so ours can go.
    cairo_font_options_destroy(o);
}

}  // namespace artgen
