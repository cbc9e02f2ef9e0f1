#pragma once
#include <cstdint>

namespace engine::soft {

// The headless frame's pixels: 32-bit ARGB, and the part that may be drawn.
struct Target {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels
    int width = 0, height = 0;
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;  // [x0, x1) x [y0, y1)
};

// A picture as the blitter reads it: premultiplied ARGB rows.
struct Source {
    const std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the rectangle to draw
};

struct Quad {
    float x = 0, y = 0, w = 0, h = 0;  // target pixels, top-left origin, w and h > 0
    float angle = 0;                   // degrees, clockwise on the target (y down)
    float centreX = 0, centreY = 0;    // rotation centre, relative to (x, y)
    bool flipX = false, flipY = false;
};

// Nearest-sampled copy of `src` onto the quad with "over" blending, the
// source multiplied by `tint` (0..255 per channel, straight alpha). A pixel
// is covered when its centre lies inside the quad, as in SDL's renderers.
// SDL's software renderer does the same work several times slower; the
// headless frame draws its sprites and particles through this instead.
void blit(const Target& target, const Source& src, const Quad& quad, const std::uint8_t tint[4]);

// Fills the pixels whose centres lie in the rectangle with a premultiplied
// ARGB colour, blended over.
void fill(const Target& target, float x, float y, float w, float h, std::uint32_t argb);

// Straight-alpha RGBA bytes -> premultiplied ARGB words.
void premultiply(const std::uint8_t* rgba, std::uint32_t* argb, int count);

}  // namespace engine::soft
