// Fireballs and their launchers, homing missiles and their spawners, and the
// ring of a blast. Sprites that move face +x (to the right).

#include <cmath>

#include "tools/artgen/Catalog.h"
#include "tools/artgen/Draw.h"
#include "tools/artgen/Image.h"
#include "tools/artgen/Looks.h"
#include "tools/artgen/Noise.h"

namespace artgen {

namespace {

const Rgba kDanger = hex(0xff3d6e);
// Ordered from hottest to coldest, because fire() looks up 1 - heat. The last colour has zero
// alpha, so the coolest flame dissolves instead of ending on a solid tone.
const Rgba kFlame[] = {hex(0xffffff), hex(0xfff2a8), hex(0xffb347), hex(0xff5a1f), hex(0xc81e3a),
                       hex(0x5a0a2a, 0.0f)};

// Fire colour for heat in [0, 1] (1 = white hot).
Rgba fire(float heat) { return ramp(kFlame, 1.0f - heat); }

// Computes a heat value per sample, turns it into flame colour and lays that over a soft orange
// halo. In the 128 x 64 sprite the head sits at x = 90 and the tail ends at x = 4. The width has
// to exceed 42 pixels, or tail, the divisor of along, is not positive.
void paintFireball(Image& img) {
    Noise n(801);
    float w = static_cast<float>(img.width()), h = static_cast<float>(img.height());
    float hx = w - 38, cy = h / 2, R = 17, tail = hx - 4;
    img.shade([=](float x, float y) {
        float along = (hx - x) / tail;  // 0 at the head, 1 at the tail's end
        float flick = n.fbm(x * 0.07f, y * 0.09f, 0.5f, 4);
        // The sway grows with distance from the head, which therefore stays round. Clamping is
        // needed because along is negative ahead of the head and above 1 past the tail.
        float dy = y - cy + flick * 6.0f * clamp01(along);
        float heat;
        if (along <= 0) {
            float d = std::hypot(x - hx, dy);
            // Heat falls to 0 at 1.25 R, about 21 pixels. The tail formula gives nearly the same
            // value at along = 0, apart from its flicker factor, so the two halves meet without a
            // clear seam.
            heat = 1.0f - d / (R * 1.25f);
        } else {
            // Past the tail's end the base would be negative and pow would return NaN, hence the
            // max; the 0.01 below keeps the divisor above zero there. Halfway along, width is
            // about 10.5 and the centre line's heat is 0.575 before flicker.
            float width = R * std::pow(std::max(0.0f, 1.0f - along), 0.7f);
            heat = (1.0f - std::fabs(dy) / (width * 1.25f + 0.01f)) * (1.0f - along * 0.85f);
            heat *= 0.85f + 0.3f * flick;
        }
        float halo = std::exp(-std::pow(std::hypot((x - hx) * 0.9f, y - cy) / (R * 1.2f), 2.0f));
        // The halo fades out before the sprite's edges so no box shows.
        float border = std::min(std::min(x, w - x), std::min(y, h - y));
        halo *= smoothstep(0.0f, 10.0f, border);
        Rgba glow = hex(0xff6a2b).withAlpha(halo * 0.5f);
        if (heat <= 0) return glow;
        // The factor 1.25 makes everything above heat 0.8 fully hot. Opacity reaches the colour's
        // own alpha at a heat of one third, so only the thin outer rim is see-through.
        Rgba c = fire(clamp01(heat * 1.25f));
        return over(c.withAlpha(clamp01(heat * 3.0f) * c.a), glow);
    }, 2);
}

// A squat turret with its barrel to the right and a hot glow inside the muzzle.
void paintLauncher(Image& img) {
    cairo_t* cr = img.cr();
    // The centre from the width serves both axes, so this drawing needs a square image.
    double c = img.width() / 2.0;
    Image body(img.width(), img.height());
    cairo_t* bc = body.cr();
    draw::linear(bc, 0, c - 16, 0, c + 16,
                 {{0, hex(0x9aa0c8)}, {0.25, hex(0x575c86)}, {0.7, hex(0x2a2c48)}, {1, hex(0x17182c)}});
    // The barrel starts at the turret's centre and the disc is painted later, which hides the
    // barrel's root.
    draw::roundedRect(bc, c, c - 16, c * 0.92, 32, 6);
    cairo_fill(bc);
    draw::linear(bc, 0, c - 20, 0, c + 20, {{0, hex(0x7c82ae)}, {1, hex(0x1e2036)}});
    draw::roundedRect(bc, c + c * 0.72, c - 20, c * 0.24, 40, 6);
    cairo_fill(bc);
    draw::radialFocus(bc, c - 14, c - 16, c, c, c * 0.62,
                      {{0, hex(0xa5abd6)}, {0.35, hex(0x4d5280)}, {0.85, hex(0x23253f)}, {1, hex(0x14152a)}});
    draw::circle(bc, c, c, c * 0.62);
    cairo_fill(bc);
    // The turret is finished on its own image first, so one shadow can be cast from the whole
    // silhouette and lie beneath it.
    draw::shadow(img, body, 0, 4, 8, hex(0x05030f, 0.7f));
    img.paint(body);
    // Ring of bolts and a warm core: the launcher is armed.
    draw::source(cr, hex(0x0e0f1e, 0.6f));
    cairo_set_line_width(cr, 2);
    draw::circle(cr, c, c, c * 0.44);
    cairo_stroke(cr);
    for (int i = 0; i < 8; ++i) {
        // The extra pi / 8 turns the bolts by 22.5 degrees, so none sits on the barrel's axis.
        // Their radius of 0.53 c falls between the groove at 0.44 c and the rim at 0.62 c.
        double a = i * M_PI / 4 + M_PI / 8;
        draw::radial(cr, c + c * 0.53 * std::cos(a) - 1, c + c * 0.53 * std::sin(a) - 1, 0, 3.5,
                     {{0, hex(0xc8cdf0)}, {1, hex(0x3a3d5e)}});
        draw::circle(cr, c + c * 0.53 * std::cos(a), c + c * 0.53 * std::sin(a), 3.2);
        cairo_fill(cr);
    }
    draw::glow(cr, c, c, c * 0.4, hex(0xff7a2a, 0.8f));
    draw::radial(cr, c, c, 0, c * 0.2, {{0, hex(0xffffff)}, {0.4, hex(0xffd27a)}, {1, hex(0xff5a1f)}});
    draw::circle(cr, c, c, c * 0.2);
    cairo_fill(cr);
    // This is the right edge of the muzzle collar, 0.72 c + 0.24 c from the centre.
    double mx = c + c * 0.96;
    draw::glow(cr, mx, c, 22, hex(0xff8a3a, 0.9f));
    draw::source(cr, hex(0xffe0a0));
    cairo_rectangle(cr, mx - 3, c - 11, 3, 22);
    cairo_fill(cr);
}

// A sleek homing missile: white body, red nose and fins, a short flame behind.
void paintMissile(Image& img) {
    cairo_t* cr = img.cr();
    // Only y follows the image size. The x positions are fixed pixels reaching 106, so the sprite
    // must be at least that wide, and the fins need 17 pixels above and below the middle.
    double h = img.height(), cy = h / 2;
    Image body(img.width(), img.height());
    cairo_t* bc = body.cr();
    // Fins.
    draw::linear(bc, 0, 0, 0, h, {{0, hex(0xff7a96)}, {0.5, kDanger}, {1, hex(0x8a1238)}});
    cairo_move_to(bc, 30, cy - 6);
    cairo_line_to(bc, 20, cy - 17);
    cairo_line_to(bc, 14, cy - 17);
    cairo_line_to(bc, 18, cy);
    cairo_line_to(bc, 14, cy + 17);
    cairo_line_to(bc, 20, cy + 17);
    cairo_line_to(bc, 30, cy + 6);
    cairo_close_path(bc);
    cairo_fill(bc);
    // Body.
    draw::linear(bc, 0, cy - 8, 0, cy + 8,
                 {{0, hex(0xffffff)}, {0.35, hex(0xdde0f0)}, {0.75, hex(0x8c90b0)}, {1, hex(0x4a4d6a)}});
    // Painted after the fins so that it covers their roots.
    draw::roundedRect(bc, 18, cy - 8, 66, 16, 4);
    cairo_fill(bc);
    // Nose cone.
    draw::linear(bc, 0, cy - 8, 0, cy + 8, {{0, hex(0xff9ab0)}, {0.4, kDanger}, {1, hex(0x7a0f30)}});
    // The nose begins 2 pixels before the body's end at x = 84, so the joint shows no gap.
    cairo_move_to(bc, 82, cy - 8);
    cairo_curve_to(bc, 96, cy - 8, 104, cy - 3, 106, cy);
    cairo_curve_to(bc, 104, cy + 3, 96, cy + 8, 82, cy + 8);
    cairo_close_path(bc);
    cairo_fill(bc);
    draw::source(bc, hex(0x2a2c48));
    cairo_rectangle(bc, 74, cy - 8, 3, 16);
    cairo_fill(bc);
    // Exhaust first, then the body over it.
    draw::glow(cr, 14, cy, 16, hex(0xff8a3a, 0.8f));
    draw::linear(cr, 0, 0, 20, 0, {{0, hex(0xff5a1f, 0)}, {0.5, hex(0xffb347, 0.9f)}, {1, hex(0xffffff)}});
    // The flame reaches x = 20, 2 pixels under the body, and its gradient fades to nothing at the
    // left edge.
    cairo_move_to(cr, 20, cy - 5);
    cairo_curve_to(cr, 10, cy - 4, 4, cy - 1, 0, cy);
    cairo_curve_to(cr, 4, cy + 1, 10, cy + 4, 20, cy + 5);
    cairo_close_path(cr);
    cairo_fill(cr);
    draw::shadow(img, body, 0, 2, 4, hex(0x05030f, 0.5f));
    img.paint(body);
    // Blinking seeker light.
    draw::glow(cr, 94, cy - 1, 7, hex(0xffffff, 0.8f));
}

// The silo that launches missiles: an armoured hexagon with an iris hatch and
// red warning lights.
void paintSpawner(Image& img) {
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0, R = c * 0.86;
    Image body(img.width(), img.height());
    cairo_t* bc = body.cr();
    // Takes the context as a parameter because the shape is filled on the body image and later
    // outlined on the final one. Starting at 30 degrees puts corners at the top and bottom and
    // flat sides at the left and right.
    auto hexagon = [&](cairo_t* ctx, double r) {
        cairo_new_sub_path(ctx);
        for (int i = 0; i < 6; ++i) {
            double a = M_PI / 6 + i * M_PI / 3;
            cairo_line_to(ctx, c + r * std::cos(a), c + r * std::sin(a));
        }
        cairo_close_path(ctx);
    };
    draw::radialFocus(bc, c - R * 0.4, c - R * 0.5, c, c, R * 1.1,
                      {{0, hex(0x8088b8)}, {0.4, hex(0x464b78)}, {0.85, hex(0x22243e)}, {1, hex(0x15162a)}});
    hexagon(bc, R);
    cairo_fill(bc);
    draw::shadow(img, body, 0, 4, 10, hex(0x05030f, 0.75f));
    img.paint(body);
    cairo_set_line_width(cr, 2);
    draw::source(cr, hex(0xb8c0ff, 0.35f));
    hexagon(cr, R - 5);
    cairo_stroke(cr);
    // Hatch: dark well with iris blades.
    double hr = R * 0.52;
    draw::radial(cr, c, c, 0, hr, {{0, hex(0x3a0a1e)}, {0.7, hex(0x160818)}, {1, hex(0x0a0612)}});
    draw::circle(cr, c, c, hr);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.5);
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4;
        draw::source(cr, hex(0x6a6f9a, 0.7f));
        cairo_move_to(cr, c + hr * std::cos(a), c + hr * std::sin(a));
        // The control points move inwards while turning by 0.6 and 1.2 radians, which bends each
        // spoke into a spiral blade that ends at the centre.
        cairo_curve_to(cr, c + hr * 0.5 * std::cos(a + 0.6), c + hr * 0.5 * std::sin(a + 0.6),
                       c + hr * 0.2 * std::cos(a + 1.2), c + hr * 0.2 * std::sin(a + 1.2), c, c);
        cairo_stroke(cr);
    }
    draw::glow(cr, c, c, hr * 0.8, kDanger.withAlpha(0.6f));
    draw::source(cr, hex(0x9aa2d8, 0.6f));
    cairo_set_line_width(cr, 3);
    // Drawn after the blades so the ring covers their outer ends.
    draw::circle(cr, c, c, hr);
    cairo_stroke(cr);
    for (int i = 0; i < 6; ++i) {
        // Multiples of 60 degrees are the middles of the hexagon's sides, halfway between its
        // corners. The sides are about 0.87 R from the centre, so lights at 0.76 R stay on the
        // plate.
        double a = i * M_PI / 3;
        double lx = c + R * 0.76 * std::cos(a), ly = c + R * 0.76 * std::sin(a);
        draw::glow(cr, lx, ly, 10, kDanger.withAlpha(0.8f));
        draw::source(cr, hex(0xffc0cc));
        draw::circle(cr, lx, ly, 2.6);
        cairo_fill(cr);
    }
}

// A blast's shock wave: a hard bright outer edge fading inwards.
void paintExplosionRing(Image& img) {
    Noise n(851);
    float c = img.width() / 2.0f, R = c * 0.86f;
    img.shade([=](float x, float y) {
        float d = std::hypot(x - c, y - c);
        float ang = std::atan2(y - c, x - c);
        // Sampling the noise on a circle makes the wobble continuous all the way round. Using the
        // angle itself would leave a seam on the left, where atan2 jumps from pi to -pi.
        float wob = n.fbm(std::cos(ang) * 2, std::sin(ang) * 2, 0.3f, 3) * 4.0f;
        float e = d - (R + wob);
        // e is negative inside the ring. Brightness drops quickly outwards, to about 0.14 after 4
        // pixels, and slowly inwards, to about 0.37 after 18.
        float edge = e > 0 ? std::exp(-(e * e) / 8.0f) : std::exp(e / 18.0f);
        float inner = d < R ? 0.12f * (d / R) * (d / R) : 0.0f;
        float heat = clamp01(edge);
        // Squaring heat keeps the pale colour near the crest: a heat of 0.5 moves only a quarter
        // of the way towards it.
        Rgba col = mix(hex(0xff6a2b), hex(0xfff4d0), heat * heat);
        float halo = std::exp(-std::pow((d - R) / 14.0f, 2.0f)) * 0.35f;
        return col.withAlpha(clamp01(edge * 0.95f + inner + halo));
    });
}

}  // namespace

// Pairs each painter with the sprite size it was laid out for. The launcher, spawner and ring take
// their centre from the width alone and need square sizes, and the missile has fixed x positions,
// so a size can't be changed here without checking its painter.
void addHazardArt(Catalog& c) {
    c.add("hazard/fireball", 128, 64, paintFireball);
    c.add("hazard/launcher", 128, 128, paintLauncher);
    c.add("hazard/missile", 112, 40, paintMissile);
    c.add("hazard/missile_spawner", 160, 160, paintSpawner);
    c.add("hazard/explosion_ring", 256, 256, paintExplosionRing);
}

}  // namespace artgen
