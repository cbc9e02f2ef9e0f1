// Level furniture: collectible stars, the finish portal, teleports, the
// screen-edge barrier, the fade cover and the off-screen moon pointer.

#include <cmath>

#include "tools/artgen/Catalog.h"
#include "tools/artgen/Draw.h"
#include "tools/artgen/Image.h"
#include "tools/artgen/Noise.h"

namespace artgen {

namespace {

// A golden star with a bevel, a rim line and a warm halo.
void paintStar(Image& img) {
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0, R = c * 0.78;
    draw::glow(cr, c, c, c, hex(0xffc94a, 0.55f));
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    draw::radialFocus(sc, c - R * 0.3, c - R * 0.45, c, c, R * 1.05,
                      {{0, hex(0xfffbe0)}, {0.3, hex(0xffe27a)}, {0.7, hex(0xffb52e)}, {1, hex(0xe8781a)}});
    draw::star(sc, c, c + R * 0.05, R, R * 0.5, 5, 0, 0.45);
    cairo_fill_preserve(sc);
    cairo_set_line_width(sc, 2.0);
    draw::source(sc, hex(0xb84a12, 0.8f));
    cairo_stroke(sc);
    draw::shadow(img, shape, 0, 2, 5, hex(0x6a2a00, 0.5f));
    img.paint(shape);
    // Inner facet highlight.
    draw::linear(cr, c, c - R, c, c + R * 0.3, {{0, hex(0xffffff, 0.7f)}, {1, hex(0xffffff, 0.0f)}});
    draw::star(cr, c, c + R * 0.02, R * 0.62, R * 0.3, 5, 0, 0.45);
    cairo_fill(cr);
    // A small four-point sparkle on the upper-left tip.
    double sx = c - R * 0.42, sy = c - R * 0.28;
    draw::glow(cr, sx, sy, R * 0.3, hex(0xffffff, 0.8f));
    draw::source(cr, hex(0xffffff));
    draw::star(cr, sx, sy, R * 0.22, R * 0.04, 4, 0);
    cairo_fill(cr);
}

struct Vortex {
    Rgba outer, mid, inner;
    float twist;   // how tightly the arms wind; the sign sets the direction
    int arms;
    float rimStrength;
    uint32_t seed;
};

// A spiral of light falling into a bright centre, with a glowing rim.
void paintVortex(Image& img, const Vortex& v) {
    Noise n(v.seed);
    float c = img.width() / 2.0f, R = c * 0.84f;
    img.shade([=](float x, float y) {
        float dx = x - c, dy = y - c;
        float d = std::hypot(dx, dy) / R;
        float ang = std::atan2(dy, dx);
        float swirl = ang + v.twist * std::log(d + 0.05f);
        float arm = 0.5f + 0.5f * std::cos(swirl * static_cast<float>(v.arms) +
                                           n.fbm(dx / R * 2, dy / R * 2, 0.2f, 3) * 1.5f);
        arm = std::pow(arm, 2.2f);
        float body = d < 1.0f ? 1.0f - smoothstep(0.55f, 1.0f, d) : 0.0f;
        float core = std::exp(-d * d / 0.02f);
        float rim = std::exp(-std::pow((d - 0.93f) / 0.05f, 2.0f)) * v.rimStrength;
        float halo = std::exp(-std::pow((d - 0.93f) / 0.14f, 2.0f)) * 0.35f * v.rimStrength;
        Rgba col = d < 0.5f ? mix(v.inner, v.mid, d / 0.5f) : mix(v.mid, v.outer, clamp01((d - 0.5f) / 0.5f));
        float a = body * (0.25f + 0.75f * arm) * (0.4f + 0.6f * (1.0f - d));
        Rgba out = col.withAlpha(clamp01(a));
        out = over(hex(0xffffff).withAlpha(clamp01(core)), out);
        out = over(mix(v.mid, hex(0xffffff), 0.5f).withAlpha(clamp01(rim)), out);
        if (d > 0.9f) out = over(v.outer.withAlpha(clamp01(halo)), out);
        return out;
    });
}

// The finish: a large vortex with sparks drawn around its rim.
void paintFinish(Image& img) {
    paintVortex(img, {hex(0x8a3dff), hex(0x3fd8ff), hex(0xe8fdff), 5.0f, 3, 1.0f, 901});
    cairo_t* cr = img.cr();
    Rng rng(902);
    double c = img.width() / 2.0;
    for (int i = 0; i < 22; ++i) {
        double a = rng.uniform(0, 2 * static_cast<float>(M_PI));
        double r = c * rng.uniform(0.55f, 0.95f);
        double x = c + r * std::cos(a), y = c + r * std::sin(a), s = rng.uniform(2.0f, 5.0f);
        draw::glow(cr, x, y, s * 2.5, hex(0xbff4ff, 0.7f));
        draw::source(cr, hex(0xffffff, 0.9f));
        draw::star(cr, x, y, s, s * 0.2, 4, 0);
        cairo_fill(cr);
    }
}

// A teleport: a vortex ringed by chevrons that point in (entrance) or out
// (exit), so the two ends read apart at a glance.
void paintTeleport(Image& img, const Vortex& v, bool inward) {
    paintVortex(img, v);
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0, R = c * 0.84 * 0.93;
    Image marks(img.width(), img.height());
    cairo_t* mc = marks.cr();
    draw::source(mc, mix(v.mid, hex(0xffffff), 0.6f));
    cairo_set_line_width(mc, 3.5);
    cairo_set_line_cap(mc, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(mc, CAIRO_LINE_JOIN_ROUND);
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4 + M_PI / 8;
        double ox = std::cos(a), oy = std::sin(a), tx = -oy, ty = ox;
        double tip = inward ? R - 15 : R - 3, back = inward ? R - 3 : R - 15;
        cairo_move_to(mc, c + ox * back + tx * 7, c + oy * back + ty * 7);
        cairo_line_to(mc, c + ox * tip, c + oy * tip);
        cairo_line_to(mc, c + ox * back - tx * 7, c + oy * back - ty * 7);
        cairo_stroke(mc);
    }
    draw::shadow(img, marks, 0, 0, 6, v.mid.withAlpha(0.9f));
    img.paint(marks);
    (void)cr;
}

// The barrier at the screen edges: a bright filament in a soft glow with a
// faint honeycomb. It repeats every 512 pixels, so it tiles sideways.
void paintBorder(Image& img) {
    float w = static_cast<float>(img.width()), h = static_cast<float>(img.height()), cy = h / 2;
    const float cell = w / 16.0f;  // a whole number of cells per tile
    img.shade([=](float x, float y) {
        float dy = std::fabs(y - cy);
        float core = std::exp(-dy * dy / 2.0f);
        float glow = std::exp(-dy * dy / 60.0f);
        float band = 1.0f - smoothstep(h * 0.3f, h * 0.5f, dy);
        // Honeycomb from the distance to the nearest of two offset lattices.
        float rowH = cell * 0.866f;
        float gx = x / cell, gy = (y - cy) / rowH;
        float best = 1e9f;
        for (int k = 0; k < 2; ++k) {
            float ox = k * 0.5f, oy = k * 1.0f;
            float cx = std::round(gx - ox) + ox, cyy = std::round((gy - oy) / 2.0f) * 2.0f + oy;
            best = std::min(best, std::hypot((gx - cx) * cell, (gy - cyy) * rowH));
        }
        float hexLine = smoothstep(cell * 0.42f, cell * 0.5f, best) * band * 0.35f;
        float pulse = 0.75f + 0.25f * std::cos(x / w * 2.0f * static_cast<float>(M_PI) * 4.0f);
        float a = clamp01(core * 0.9f + glow * 0.35f * pulse + hexLine * glow);
        Rgba col = mix(hex(0x7a6bff), hex(0xe8f8ff), core);
        return col.withAlpha(a);
    });
}

// An arrow at the screen edge pointing (right) toward a moon out of view.
void paintPointer(Image& img) {
    double c = img.width() / 2.0;
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    cairo_move_to(sc, c + 22, c);
    cairo_line_to(sc, c - 14, c - 20);
    cairo_line_to(sc, c - 6, c);
    cairo_line_to(sc, c - 14, c + 20);
    cairo_close_path(sc);
    cairo_set_line_join(sc, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(sc, 5);
    draw::linear(sc, 0, c - 20, 0, c + 20, {{0, hex(0xffffff)}, {0.5, hex(0xc9f3ff)}, {1, hex(0x5ab8ff)}});
    cairo_fill_preserve(sc);
    cairo_stroke(sc);
    draw::shadow(img, shape, 0, 0, 8, hex(0x4de1ff, 0.9f));
    img.paint(shape);
}

}  // namespace

void addLevelArt(Catalog& c) {
    c.add("level/star", 96, 96, paintStar);
    c.add("level/finish", 256, 256, paintFinish);
    c.add("level/teleport_in", 192, 192, [](Image& img) {
        paintTeleport(img, {hex(0x2a5cff), hex(0x4de1ff), hex(0xeaffff), 4.0f, 4, 0.9f, 911}, true);
    });
    c.add("level/teleport_out", 192, 192, [](Image& img) {
        paintTeleport(img, {hex(0xd62a8a), hex(0xffa24a), hex(0xfff6e0), -4.0f, 4, 0.9f, 912}, false);
    });
    Asset& border = c.add("level/border", 512, 48, paintBorder);
    border.meta["tiles"] = "x";
    c.add("level/fade", 16, 16, [](Image& img) {
        cairo_set_source_rgb(img.cr(), 0, 0, 0);
        cairo_paint(img.cr());
    });
    c.add("level/pointer", 64, 64, paintPointer);
}

}  // namespace artgen
