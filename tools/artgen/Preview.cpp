/*
 * Composes two 1280 by 720 mock screens from a map of finished pictures and writes each one to a
 * PNG. A stage object owns the canvas and borrows the map. Pictures are looked up by name and
 * drawn at once, so the order of calls is the stacking order: backdrop first, then scenery, actors
 * and interface. A name that is not in the map is skipped, and a failed write is reported on
 * stderr without stopping the rest.
 */
#include "tools/artgen/Preview.h"

#include <cmath>
#include <cstdio>

#include "tools/artgen/Image.h"

namespace artgen {

namespace {

// Keeps a reference to the caller's map, which must outlive the stage. The pointers in it are
// dereferenced as soon as a name matches, so they must not be null.
class Stage {
public:
    Stage(const std::map<std::string, const Image*>& images, int w, int h) : images(images), img(w, h) {}

    // Centres picture `name` at (x, y), scaled and turned (radians).
    void put(const std::string& name, double x, double y, double scale = 1.0, double angle = 0.0,
             double alpha = 1.0) {
        auto it = images.find(name);
        if (it == images.end()) return;
        const Image& src = *it->second;
        cairo_t* cr = img.cr();
        cairo_save(cr);
        // Cairo applies the transform set last to the points first. The picture is therefore
        // scaled and turned about its own centre and then moved to (x, y); another order would
        // swing it around the canvas origin.
        cairo_translate(cr, x, y);
        cairo_rotate(cr, angle);
        cairo_scale(cr, scale, scale);
        // The source has to be set after the transforms, because cairo fixes a pattern to the
        // matrix in force at that moment. The offset of minus half the size puts the picture's
        // middle on the origin.
        cairo_set_source_surface(cr, src.surface(), -src.width() / 2.0, -src.height() / 2.0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }

    // Stretches picture `name` over a rectangle (ignores 9-slicing: enough for a look).
    void fill(const std::string& name, double x, double y, double w, double h, double alpha = 1.0) {
        auto it = images.find(name);
        if (it == images.end()) return;
        const Image& src = *it->second;
        cairo_t* cr = img.cr();
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Each axis gets its own factor, so the proportions may change: a 192 by 96 button drawn
        // at 150 by 60 is scaled by 0.78 across and 0.625 down, which squashes its corners.
        cairo_scale(cr, w / src.width(), h / src.height());
        cairo_set_source_surface(cr, src.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }

    void save(const std::string& path) {
        std::string err;
        if (!img.writePng(path, err)) std::fprintf(stderr, "artgen: %s\n", err.c_str());
    }

private:
    const std::map<std::string, const Image*>& images;
    Image img;
};

}  // namespace

void writePreviews(const std::map<std::string, const Image*>& images, const std::string& levelPath,
                   const std::string& menuPath) {
    {
        Stage s(images, 1280, 720);
        s.fill("bg/space_far", 0, 0, 1280, 720);
        s.put("bg/nebula_0", 300, 420, 0.9, 0, 0.9);
        s.put("bg/nebula_1", 1100, 200, 0.7, 0, 0.8);
        s.fill("bg/stars_far", 0, 0, 1280, 720);
        // Two copies meet at x = 1080, so the join between the right and left edges of the layer
        // is in view. The near stars do the same with a join at x = 780.
        s.fill("bg/stars_mid", -200, 0, 1280, 720);
        s.fill("bg/stars_mid", 1080, 0, 1280, 720);
        s.fill("bg/stars_near", -500, 0, 1280, 720);
        s.fill("bg/stars_near", 780, 0, 1280, 720);
        s.fill("level/border", 0, 0, 1280, 24);
        s.fill("level/border", 0, 696, 1280, 24);
        // The ring goes down before the planet at the same centre, so the planet covers its
        // middle.
        s.put("planet/gravity_ring", 760, 330, 1.05, 0, 0.8);
        s.put("planet/planet_1", 760, 330, 0.8);
        s.put("planet/planet_5", 120, 80, 0.5);
        s.put("level/finish", 1170, 520, 0.8);
        s.put("player/skin_0", 230, 420, 0.8);
        s.put("moon/moon", 300, 380, 0.8);
        s.put("moon/shield", 300, 380, 0.8);
        s.put("moon/moon", 175, 470, 0.8);
        s.put("obstacle/asteroid_1", 470, 170, 0.8, 0.3);
        s.put("obstacle/asteroid_3", 1010, 150, 0.6, 1.1);
        s.put("obstacle/spikes", 520, 560, 0.7);
        s.fill("obstacle/wall_block", 900, 610, 200, 50);
        s.put("obstacle/laser_post", 1040, 300, 0.8);
        s.put("hazard/launcher", 60, 620, 0.7);
        s.put("hazard/fireball", 160, 620, 0.7);
        s.put("hazard/missile_spawner", 1210, 90, 0.6);
        s.put("hazard/missile", 1110, 160, 0.7, 2.7);
        s.put("level/star", 420, 400, 0.6);
        s.put("level/star", 560, 300, 0.6);
        s.put("level/star", 980, 470, 0.6);
        s.put("level/teleport_in", 640, 640, 0.45);
        s.put("level/pointer", 1245, 380, 0.7);
        s.put("booster/crosshair", 600, 150, 0.6);
        s.put("booster/rocket", 540, 200, 0.6, -0.6);
        s.put("ui/icon_pause", 50, 50, 0.6);
        s.put("ui/icon_star_full", 1150, 48, 0.45);
        s.put("ui/icon_star_full", 1190, 48, 0.45);
        s.put("ui/icon_star_empty", 1230, 48, 0.45);
        s.save(levelPath);
    }
    {
        Stage s(images, 1280, 720);
        // Stretched to twice the canvas width, so the left half of the backdrop shows and the rest
        // is cut off.
        s.fill("menu/galaxy_bg", 0, 0, 2560, 720);
        for (int i = 0; i < 7; ++i) {
            double x = 120 + i * 180.0, y = 360 + 120 * std::sin(i * 1.3);
            s.put("menu/sector_" + std::to_string(i), x, y - 150, 0.5);
        }
        const char* markers[] = {"menu/planet_completed", "menu/planet_completed", "menu/planet_selected",
                                 "menu/planet_open", "menu/planet_locked", "menu/planet_locked"};
        // The limit must match the number of entries in the markers array above.
        for (int i = 0; i < 6; ++i) {
            double x = 160 + i * 190.0, y = 430 + 60 * std::sin(i * 1.7);
            // Stepping by 7 modulo 20 picks a spread of skins: 0, 7, 14, 1, 8 and 15. The marker
            // is put on top at the same spot.
            s.put("player/skin_" + std::to_string((i * 7) % 20), x, y, 0.7);
            s.put(markers[i], x, y, 0.6);
        }
        s.put("ui/title", 640, 90, 0.5);
        s.fill("ui/panel", 880, 560, 360, 140);
        s.fill("ui/button", 900, 620, 150, 60);
        s.fill("ui/button_pressed", 1070, 620, 150, 60);
        s.put("ui/icon_shop", 60, 660, 0.6);
        s.put("ui/icon_settings", 140, 660, 0.6);
        s.put("ui/icon_gift", 220, 660, 0.6);
        s.put("ui/icon_calendar", 300, 660, 0.6);
        s.put("ui/icon_ep", 1180, 40, 0.5);
        s.save(menuPath);
    }
}

}  // namespace artgen
