// Parallax layers of the levels: a deep far backdrop, three star fields of
// growing size and shrinking density, and free-standing nebula clouds. The
// full-width layers repeat horizontally with no seam.

#include <cmath>
#include <string>

#include "tools/artgen/Catalog.h"
#include "tools/artgen/Draw.h"
#include "tools/artgen/Image.h"
#include "tools/artgen/Noise.h"
#include "tools/artgen/Space.h"

namespace artgen {

namespace {

using namespace space;

constexpr int kWidth = 2048, kHeight = 1152;

// The colours of a sector's far backdrop: the sky's gradient, the clouds'
// hues from one end of their range to the other, their bright cores and the
// haze of faint stars.
struct Sky {
    Rgba top, middle, bottom;
    Rgba hue0, hue1, hue2;
    Rgba bright, haze;
    uint32_t seed;
};

void paintSpaceFar(Image& img, const Sky& sky) {
    skyGradient(img, sky.top, sky.middle, sky.bottom);
    Noise n(sky.seed);
    float W = static_cast<float>(img.width()), H = static_cast<float>(img.height());
    const int period = 4;  // noise units across the width
    shadeCoarse(img, 2, true, [=](float x, float y) {
        float u = x / W * period, v = y / W * period;
        float wx = n.fbm(u, v, 0.1f, 4, period) * 0.7f;
        float wy = n.fbm(u, v, 3.7f, 4, period) * 0.7f;
        float cloud = n.fbm(u + wx, v + wy, 1.3f, 6, period);
        float wisps = n.ridged(u * 1.5f + wx, v * 1.5f + wy, 2.1f, 5, 0.5f, 6);
        float density = smoothstep(-0.3f, 0.5f, cloud);
        float hue = 0.5f + 0.7f * n.fbm(u * 0.5f, v * 0.5f, 7.0f, 2, period / 2);
        Rgba c = hue < 0.5f ? mix(sky.hue0, sky.hue1, clamp01(hue * 2)) : mix(sky.hue1, sky.hue2, clamp01(hue * 2 - 1));
        float bright = smoothstep(0.2f, 0.8f, cloud) + wisps * wisps * 0.5f;
        c = mix(c, sky.bright, clamp01(bright) * 0.4f);
        float dust = smoothstep(0.05f, 0.5f, n.fbm(u * 2.0f, v * 2.0f, 9.1f, 4, period * 2));
        // Clouds gather toward the middle band of the screen.
        float band = 0.35f + 0.65f * std::exp(-std::pow((y / H - 0.55f) / 0.32f, 2.0f));
        float a = (density * 0.55f + wisps * wisps * 0.25f) * band * (1.0f - dust * 0.55f);
        return c.withAlpha(clamp01(a));
    });
    // Very faint haze of unresolved stars.
    Rng rng(sky.seed + 1);
    cairo_t* cr = img.cr();
    for (int i = 0; i < 1500; ++i) {
        double x = rng.uniform(0, W), y = rng.uniform(0, H);
        draw::source(cr, sky.haze.withAlpha(rng.uniform(0.08f, 0.25f)));
        cairo_rectangle(cr, std::floor(x), std::floor(y), 1, 1);
        cairo_fill(cr);
    }
}

struct Nebula {
    Rgba deep, mid, bright;
    uint32_t seed;
    float stretch;  // wider than tall when > 1
};

// A free-standing cloud that fades to nothing well inside its edges.
void paintNebula(Image& img, const Nebula& neb) {
    Noise n(neb.seed);
    float W = static_cast<float>(img.width()), H = static_cast<float>(img.height());
    shadeCoarse(img, 2, false, [=](float x, float y) {
        float u = (x / W - 0.5f) * 2.0f, v = (y / H - 0.5f) * 2.0f;
        float wx = n.fbm(u * 1.5f, v * 1.5f, 0.2f, 4) * 0.45f;
        float wy = n.fbm(u * 1.5f, v * 1.5f, 5.2f, 4) * 0.45f;
        float d = std::hypot((u + wx * 0.6f) / neb.stretch, v + wy * 0.6f);
        float falloff = 1.0f - smoothstep(0.25f, 0.95f, d);
        float cloud = 0.5f + 0.5f * n.fbm(u * 2.2f + wx, v * 2.2f + wy, 1.7f, 6);
        float wisps = n.ridged(u * 1.8f + wx, v * 1.8f + wy, 3.3f, 4);
        float density = clamp01((cloud * 0.8f + wisps * 0.45f - 0.35f) * 1.6f) * falloff;
        Rgba c = density < 0.5f ? mix(neb.deep, neb.mid, density * 2) : mix(neb.mid, neb.bright, density * 2 - 1);
        float edge = smoothstep(0.0f, 0.08f, std::min(std::min(x / W, 1 - x / W), std::min(y / H, 1 - y / H)));
        return c.withAlpha(clamp01(density * 0.75f) * edge);
    });
}

}  // namespace

void addBackgroundArt(Catalog& c) {
    // Sector 1's violet reach, sector 2's green drift, sector 3's ember reach,
    // sector 4's frost field, sector 5's gold reach, sector 6's rose nebula,
    // sector 7's void.
    const std::pair<const char*, Sky> skies[] = {
        {"bg/space_far", {hex(0x060820), hex(0x12123f), hex(0x261350), hex(0x1a5aa8), hex(0x6a2ab0), hex(0xc83a8a),
                          hex(0xffb8e0), hex(0xc8d0ff), 1001}},
        {"bg/space_far_2", {hex(0x03100f), hex(0x0a2a2a), hex(0x0f3a30), hex(0x1a8a6a), hex(0x1f9ab0), hex(0x7ac84a),
                            hex(0xc8ffe0), hex(0xd0fff0), 2001}},
        {"bg/space_far_3", {hex(0x140604), hex(0x2e0e0a), hex(0x3f1808), hex(0xa83a1a), hex(0xd0602a), hex(0xe8b040),
                            hex(0xffe0b0), hex(0xffe8d0), 3001}},
        {"bg/space_far_4", {hex(0x04080f), hex(0x0c1a30), hex(0x1a3050), hex(0x3a7ac8), hex(0x8ab8e8), hex(0xd8e8ff),
                            hex(0xffffff), hex(0xe0f0ff), 4001}},
        {"bg/space_far_5", {hex(0x0f0a02), hex(0x2a1e06), hex(0x3a2a0a), hex(0xb08020), hex(0xd8a840), hex(0xf0d890),
                            hex(0xfff4d0), hex(0xfff0d8), 5001}},
        {"bg/space_far_6", {hex(0x12040c), hex(0x2e0a22), hex(0x40102e), hex(0xb02a70), hex(0xe05a9a), hex(0xf0a0c8),
                            hex(0xffe0f0), hex(0xffe0f0), 6001}},
        {"bg/space_far_7", {hex(0x010104), hex(0x04040c), hex(0x080814), hex(0x1a1a40), hex(0x302a60), hex(0x50508a),
                            hex(0xc0c8ff), hex(0xf0f0ff), 7001}},
    };
    for (const auto& [name, sky] : skies) {
        const Sky k = sky;
        Asset& far = c.add(name, kWidth, kHeight, [k](Image& img) { paintSpaceFar(img, k); });
        far.meta["tiles"] = "x";
    }
    const std::pair<const char*, StarField> fields[] = {
        {"bg/stars_far", {2600, 0.6f, 1.3f, 0.25f, 0.8f, 0.02f, 0.0f, 1101}},
        {"bg/stars_mid", {650, 0.9f, 2.0f, 0.45f, 0.95f, 0.15f, 0.0f, 1102}},
        {"bg/stars_near", {110, 1.4f, 3.2f, 0.7f, 1.0f, 0.6f, 0.18f, 1103}},
    };
    for (const auto& [name, field] : fields) {
        StarField f = field;
        Asset& a = c.add(name, kWidth, kHeight, [f](Image& img) { paintStars(img, f); });
        a.meta["tiles"] = "x";
    }
    const Nebula nebulae[] = {
        {hex(0x3a1a7a), hex(0xa03a9a), hex(0xffa0d8), 1201, 1.3f},
        {hex(0x0f3a7a), hex(0x1f9ab8), hex(0x9af0ff), 1202, 1.1f},
        {hex(0x6a1a4a), hex(0xe0604a), hex(0xffd0a0), 1203, 1.4f},
    };
    for (int i = 0; i < 3; ++i) {
        Nebula neb = nebulae[i];
        c.add("bg/nebula_" + std::to_string(i), 1024, 768, [neb](Image& img) { paintNebula(img, neb); });
    }
}

}  // namespace artgen
