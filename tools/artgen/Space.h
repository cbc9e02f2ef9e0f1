#pragma once
#include <cstdint>
#include <functional>

#include "tools/artgen/Color.h"
#include "tools/artgen/Image.h"

// Pieces of deep space shared by the level backdrops and the galaxy menu.
namespace artgen::space {

// Shades at 1/factor of the size and scales up; smooth clouds lose nothing
// and paint factor^2 times faster. `repeatX` keeps the scaled edge seamless
// for tileable layers.
void shadeCoarse(Image& dst, int factor, bool repeatX, const Image::Shader& fn);

// Opaque vertical gradient through three colours (the middle one at 55%).
void skyGradient(Image& img, Rgba top, Rgba mid, Rgba bottom);

struct StarField {
    int count;
    float minR, maxR;
    float minA, maxA;
    float glowChance;   // share of stars with a soft halo
    float spikeChance;  // share with four diffraction spikes
    uint32_t seed;
    // Optional: how likely a star is kept at (x, y) in [0, 1]; clumps by default.
    std::function<float(float x, float y)> density;
};

// Scatters stars over the image, wrapping around the left and right edges.
void paintStars(Image& img, const StarField& f);

void drawStar(cairo_t* cr, double x, double y, double r, Rgba c, bool halo, bool spikes);

}  // namespace artgen::space
