// Writes a PNG scaled to another size, for the screenshots in docs/screens
// (the game always draws a 1920x1080 frame; a window shows it scaled).
//
//   pngscale IN.png OUT.png WIDTH HEIGHT

#include <cairo.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: pngscale IN.png OUT.png WIDTH HEIGHT\n");
        return 2;
    }
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "pngscale: WIDTH and HEIGHT must be 1..8192, got %s x %s\n", argv[3], argv[4]);
        return 2;
    }
    cairo_surface_t* in = cairo_image_surface_create_from_png(argv[1]);
    if (cairo_surface_status(in) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: error: %s\n", argv[1], cairo_status_to_string(cairo_surface_status(in)));
        return 1;
    }
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_scale(cr, static_cast<double>(w) / cairo_image_surface_get_width(in),
                static_cast<double>(h) / cairo_image_surface_get_height(in));
    cairo_set_source_surface(cr, in, 0, 0);
    // GOOD averages over the source pixels when shrinking, as a window does.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    const cairo_status_t written = cairo_surface_write_to_png(out, argv[2]);
    cairo_surface_destroy(out);
    cairo_surface_destroy(in);
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: error: %s\n", argv[2], cairo_status_to_string(written));
        return 1;
    }
    return 0;
}
