#pragma once
#include <cairo.h>

#include <functional>
#include <string>

#include "tools/artgen/Color.h"

namespace artgen {

// One picture being painted: a cairo ARGB32 surface (premultiplied, 8 bits a
// channel) with a drawing context, plus the pixel-level operations cairo lacks.
class Image {
public:
    Image(int width, int height);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    int width() const { return w; }
    int height() const { return h; }
    cairo_t* cr() const { return context; }
    cairo_surface_t* surface() const { return surf; }

    // Paints `colour(x, y)` over the picture for every pixel, x and y being the
    // pixel centre. `samples` > 1 supersamples on a samples x samples grid, for
    // shapes whose edges the function draws itself. A tiny hashed dither keeps
    // smooth gradients free of bands.
    using Shader = std::function<Rgba(float x, float y)>;
    void shade(const Shader& colour, int samples = 1);

    // Gaussian-like blur (three box passes) of all four premultiplied channels.
    void blur(float radius);

    // A same-sized copy.
    Image copy() const;

    // Paints `other` with its top-left corner at (x, y).
    void paint(const Image& other, double x = 0, double y = 0, double alpha = 1.0);

    // Paints `colour` through `mask`'s alpha: shadows and glows of a shape.
    void paintMask(const Image& mask, double x, double y, const Rgba& colour);

    // Multiplies every pixel's alpha (and so its premultiplied colour) by k.
    void fade(float k);

    // Straight-alpha read of one pixel.
    Rgba pixel(int x, int y) const;

    bool isOpaque() const;

    // Writes straight-alpha PNG (RGB when fully opaque). Fully transparent
    // pixels next to the shape take its colour, so filtered edges show no
    // dark fringe. Returns false and leaves `error` set on failure.
    bool writePng(const std::string& path, std::string& error) const;

private:
    int w, h;
    cairo_surface_t* surf;
    cairo_t* context;
};

}  // namespace artgen
