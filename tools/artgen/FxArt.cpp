// Particle sprites. They are white so the effects tint them (a skin's
// destruction effect takes the skin's tint from the manifest).

#include <cmath>

#include "tools/artgen/Catalog.h"
#include "tools/artgen/Draw.h"
#include "tools/artgen/Image.h"
#include "tools/artgen/Noise.h"

namespace artgen {

namespace {

// `d` is 0 at the centre and 1 at the edge of a square image. The bell curve alone would still
// leave about 0.018 at d = 1, so the smoothstep takes it down to exactly zero between 0.85 and 1.
void paintDot(Image& img) {
    float c = img.width() / 2.0f;
    img.shade([c](float x, float y) {
        float d = std::hypot(x - c, y - c) / c;
        float a = std::exp(-d * d * 4.0f) * (1.0f - smoothstep(0.85f, 1.0f, d));
        return Rgba{1, 1, 1, a};
    });
}

void paintSpark(Image& img) {
    float w = static_cast<float>(img.width()), h = static_cast<float>(img.height());
    img.shade([=](float x, float y) {
        float u = (x - w / 2) / (w / 2), v = (y - h / 2) / (h / 2);
        // Long and thin, brightest a little ahead of centre (the leading end is +x).
        float along = std::exp(-std::pow((u - 0.25f) / (u > 0.25f ? 0.35f : 0.75f), 2.0f));
        float across = std::exp(-v * v * 9.0f);
        float core = std::exp(-v * v * 60.0f) * along;
        float a = clamp01(along * across * 0.8f + core);
        return mix(hex(0xfff2c8), hex(0xffffff), core).withAlpha(a);
    }, 2);
}

void paintSmoke(Image& img) {
    Noise n(1301);
    float c = img.width() / 2.0f;
    img.shade([=](float x, float y) {
        float u = (x - c) / c, v = (y - c) / c;
        float puff = 0.5f + 0.5f * n.fbm(u * 2.2f, v * 2.2f, 0.4f, 5);
        // The noise bends the outline as well as the opacity: a puff of 0.7 adds 0.09 to the
        // distance and so fades sooner, while 0.3 takes 0.09 off and reaches further out.
        float d = std::hypot(u, v) + (puff - 0.5f) * 0.45f;
        float a = (1.0f - smoothstep(0.2f, 0.95f, d)) * (0.45f + 0.55f * puff);
        // Shading stays between 0.8 and 1, lighter toward low x and y, so a tint keeps most of its
        // strength.
        float shade = 0.8f + 0.2f * clamp01(0.5f - (u + v) * 0.4f);
        return Rgba{shade, shade, shade, clamp01(a * 0.8f)};
    });
}

void paintStarParticle(Image& img) {
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0;
    draw::glow(cr, c, c, c * 0.7, hex(0xffffff, 0.6f));
    // The glow leaves its gradient as the source, so white must be set again before the star is
    // filled.
    draw::source(cr, hex(0xffffff));
    draw::star(cr, c, c, c * 0.95, c * 0.16, 4, 0, 0.2);
    cairo_fill(cr);
}

void paintRing(Image& img) {
    float c = img.width() / 2.0f, R = c * 0.8f;
    img.shade([=](float x, float y) {
        float off = std::hypot(x - c, y - c) - R;
        // A sharp line plus a wide, faint halo. On the ring itself they add up to 1.35, hence the
        // clamp; two pixels off, the sum is about 0.57.
        float a = std::exp(-off * off / 3.0f) + 0.35f * std::exp(-off * off / 30.0f);
        return Rgba{1, 1, 1, clamp01(a)};
    }, 2);
}

// A chip of debris for blasts: an angular shard, shaded so it reads as solid.
void paintShard(Image& img) {
    cairo_t* cr = img.cr();
    double s = img.width();
    cairo_move_to(cr, s * 0.18, s * 0.3);
    cairo_line_to(cr, s * 0.62, s * 0.1);
    cairo_line_to(cr, s * 0.9, s * 0.55);
    cairo_line_to(cr, s * 0.5, s * 0.9);
    cairo_line_to(cr, s * 0.14, s * 0.66);
    cairo_close_path(cr);
    draw::linear(cr, s * 0.2, s * 0.1, s * 0.8, s * 0.9, {{0, hex(0xffffff)}, {0.55, hex(0xd8d8e0)}, {1, hex(0x8a8a98)}});
    cairo_fill(cr);
}

}  // namespace

// Apart from the spark, these painters take their scale from the width alone, so their pictures
// must stay square.
void addFxArt(Catalog& c) {
    c.add("fx/dot", 32, 32, paintDot);
    c.add("fx/spark", 64, 16, paintSpark);
    c.add("fx/smoke", 64, 64, paintSmoke);
    c.add("fx/star_particle", 32, 32, paintStarParticle);
    c.add("fx/ring", 64, 64, paintRing);
    c.add("fx/shard", 24, 24, paintShard);
}

}  // namespace artgen
