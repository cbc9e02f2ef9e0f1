/*
 * Paints the layers that make up a space backdrop: a vertical gradient, soft clouds shaded at low
 * resolution, and scattered stars. Each function draws onto an image the caller owns, over what is
 * already there or through its shader, so the caller decides the stacking. The star field draws
 * its random values from a seeded generator and passes each accepted star to the single-star
 * painter, repeating it across the side edges where needed.
 */
#include "tools/artgen/Space.h"

#include <cmath>

#include "tools/artgen/Draw.h"
#include "tools/artgen/Image.h"
#include "tools/artgen/Noise.h"

namespace artgen::space {

namespace {

Rgba starColour(Rng& rng) {
    static const Rgba tints[] = {hex(0xffffff), hex(0xcfe0ff), hex(0xa8c8ff), hex(0xfff1d6), hex(0xffd6b0),
                                 hex(0xe6d6ff)};
    // The bound passed to the generator must equal the number of tints.
    return tints[rng.below(6)];
}

}  // namespace

void shadeCoarse(Image& dst, int factor, bool repeatX, const Image::Shader& fn) {
    Image small(dst.width() / factor, dst.height() / factor);
    float f = static_cast<float>(factor);
    // The shader is still called with full-size coordinates, so it need not know about the
    // reduction. At factor 4 a 1280 by 720 target is shaded as 320 by 180.
    small.shade([&](float x, float y) { return fn(x * f, y * f); });
    cairo_t* cr = dst.cr();
    cairo_save(cr);
    cairo_scale(cr, f, f);
    cairo_set_source_surface(cr, small.surface(), 0, 0);
    // Bilinear filtering reads past the border of the small image. Repeating takes those pixels
    // from the opposite side, which keeps a tile seamless; padding reuses the nearest edge pixel.
    cairo_pattern_set_extend(cairo_get_source(cr), repeatX ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

void skyGradient(Image& img, Rgba top, Rgba mid, Rgba bottom) {
    float h = static_cast<float>(img.height());
    img.shade([=](float, float y) {
        float t = y / h;
        return t < 0.55f ? mix(top, mid, t / 0.55f) : mix(mid, bottom, (t - 0.55f) / 0.45f);
    });
}



void drawStar(cairo_t* cr, double x, double y, double r, Rgba c, bool halo, bool spikes) {
    if (halo) draw::glow(cr, x, y, r * 5, c.withAlpha(c.a * 0.35f));
    if (spikes) {
        for (int k = 0; k < 2; ++k) {
            double len = r * 9;
            // Pass 0 sets up the horizontal spike and pass 1 the vertical one. Both fade from the
            // middle to nothing at 9 radii, and the core is drawn later so it covers the crossing.
            draw::linear(cr, k ? x : x - len, k ? y - len : y, k ? x : x + len, k ? y + len : y,
                         {{0, c.withAlpha(0)}, {0.5, c.withAlpha(c.a * 0.8f)}, {1, c.withAlpha(0)}});
            if (k) cairo_rectangle(cr, x - 0.5, y - len, 1.0, 2 * len);
            else cairo_rectangle(cr, x - len, y - 0.5, 2 * len, 1.0);
            cairo_fill(cr);
        }
    }
    draw::radial(cr, x, y, 0, r, {{0, hex(0xffffff, c.a)}, {0.45, c.withAlpha(c.a * 0.85f)}, {1, c.withAlpha(0)}});
    draw::circle(cr, x, y, r);
    cairo_fill(cr);
}

void paintStars(Image& img, const StarField& f) {
    cairo_t* cr = img.cr();
    Rng rng(f.seed);
    Noise n(f.seed);
    double W = img.width(), H = img.height();
    int placed = 0;
    // Rejected candidates do not count, so the loop runs until the full number is placed. A custom
    // density must accept a fair share of the points.
    while (placed < f.count) {
        double x = rng.uniform(0, static_cast<float>(W)), y = rng.uniform(0, static_cast<float>(H));
        // Thin the field where a soft noise is low, so stars clump a little.
        float clump = 0.5f + 0.5f * n.fbm(static_cast<float>(x / W * 4), static_cast<float>(y / W * 4), 0.5f, 3, 4);
        // All random draws for a candidate come before the rejection test, so rejecting it does
        // not shift the values later candidates receive.
        float keep = rng.uniform();
        float size = rng.uniform();
        float alpha = rng.uniform(f.minA, f.maxA);
        bool halo = rng.uniform() < f.glowChance, spikes = rng.uniform() < f.spikeChance;
        Rgba c = starColour(rng).withAlpha(alpha);
        float chance = f.density ? f.density(static_cast<float>(x), static_cast<float>(y)) : 0.25f + 0.9f * clump;
        if (keep > chance) continue;
        ++placed;
        // Squaring favours small stars: a draw of 0.5 gives a radius just a quarter of the way
        // from minR to maxR.
        double r = f.minR + (f.maxR - f.minR) * size * size;
        double reach = r * (spikes ? 9 : 5) + 2;
        // A star near a side is drawn again one width away. With a width of 1280 and a reach of
        // 10, a star at x = 3 also appears at 1283, where its left part still shows.
        for (double shift : {-W, 0.0, W}) {
            double sx = x + shift;
            if (sx + reach < 0 || sx - reach > W) continue;
            drawStar(cr, sx, y, r, c, halo, spikes);
        }
    }
}

}  // namespace artgen::space
