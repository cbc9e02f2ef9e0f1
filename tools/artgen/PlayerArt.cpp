// The player's planet skins and its moons.

#include <cmath>
#include <string>

#include "tools/artgen/Catalog.h"
#include "tools/artgen/Draw.h"
#include "tools/artgen/Image.h"
#include "tools/artgen/Looks.h"
#include "tools/artgen/Noise.h"

namespace artgen {

namespace {

// As with the big planets, ringed only selects a smaller sphere and has to agree with whether
// look.ring is set.
struct Skin {
    const char* title;
    Rgba tint;  // colour of the destruction effect's particles
    SphereLook look;
    bool ringed;
};

// An ice world under polar lights: curtains of green and violet light near
// both poles, glowing over the lavender ice.
SphereLook aurora(uint32_t seed) {
    SphereLook look = looks::ice(seed, hex(0x5e4eaa), hex(0xc4b8ee), hex(0x34237a));
    Noise n(seed + 7);
    // The ice surface is copied out before look.surface is replaced, because the new function
    // calls it first and then adds light on top. The noise is captured by value too, as the local
    // n is gone when the surface is evaluated.
    auto base = look.surface;
    look.surface = [base, n](const Vec3& p) {
        SurfacePoint s = base(p);
        // Taking the absolute height folds both hemispheres together, so one formula lights both
        // poles. The wave depends only on x and z and therefore bends both curtains alike.
        float lat = std::fabs(p.y);
        float wave = n.fbm(p.x * 3, 0.3f, p.z * 3, 3) * 0.12f;
        // A soft band centred on height 0.62 plus the wave. With no wave, a point at 0.74 is one
        // width away and keeps exp(-1), about 0.37 of the light.
        float curtain = std::exp(-std::pow((lat - 0.62f - wave) / 0.12f, 2.0f));
        // Runs between 0.2 and 1. The factor 14 must stay a whole number, or the stripes would
        // show a seam where atan2 jumps from pi to -pi.
        float flicker = 0.6f + 0.4f * std::sin(std::atan2(p.x, p.z) * 14.0f + wave * 30.0f);
        Rgba g = mix(hex(0x5dffb0), hex(0xc77dff), smoothstep(0.65f, 0.85f, lat + wave));
        float e = curtain * flicker * 1.3f;
        s.emission = {g.r * e, g.g * e, g.b * e, 0};
        return s;
    };
    look.atmosphere = hex(0x66ffc0, 0.8f);
    look.atmosphereSize = 0.1f;
    look.backRim = hex(0xb36bff);
    look.backRimStrength = 0.8f;
    return look;
}

// The list index is the skin's number everywhere: in the player, shop and fx asset names and in
// the skinIndex value. New skins belong at the end, as inserting one shifts the numbers of those
// after it. Entry 0 is also the planet on the app icon. The s.back() lines adjust the entry pushed
// just before them.
std::vector<Skin> skins() {
    using namespace looks;
    std::vector<Skin> s;
    s.push_back({"Terra", hex(0x6fd0ff), terra(101, {}), false});
    s.push_back({"Luna", hex(0xc9c6d6), rocky(102, hex(0x4a4756), hex(0x8c8899), hex(0xc9c5d3), 0.55f), false});
    s.push_back({"Magma", hex(0xff7a2a), lava(103, hex(0x1e0f14), hex(0x4a2620), hex(0xff5a1f), hex(0xffe08a)), false});
    s.push_back({"Glacier", hex(0x9fe8ff), ice(104, hex(0x3a7fc0), hex(0xb8e2fa), hex(0x123f8a)), false});
    s.push_back({"Jovian", hex(0xf0a868),
                 gas(105, {hex(0x7a4a34), hex(0xd9a070), hex(0xf3dcb5), hex(0xc2703e), hex(0xf7e6c8),
                           hex(0xb86a3d), hex(0xeed2a6), hex(0xa0583a), hex(0xe6c398), hex(0x6e4030)},
                     1.0f, true, hex(0xc0452b)),
                 false});
    s.push_back({"Saturnine", hex(0xf3d58c),
                 gas(106, {hex(0xb58d55), hex(0xe9cf94), hex(0xf6e7bd), hex(0xd8b676), hex(0xf1dca4),
                           hex(0xc9a264), hex(0xa98452)},
                     0.6f, false, {}),
                 true});
    s.back().look.ring = bandedRing(206, hex(0xe8d3a2), hex(0xa88c63), 1.25f, 1.55f, 0.3f, -0.32f, 0.9f);
    TerraColours ocean;
    ocean.deep = hex(0x062a66);
    ocean.shallow = hex(0x1fb6e0);
    ocean.low = hex(0xe8d79a);
    ocean.high = hex(0x4fae5a);
    ocean.seaLevel = 0.32f;
    ocean.clouds = 0.8f;
    s.push_back({"Oceanus", hex(0x3aa0ff), terra(107, ocean), false});
    s.push_back({"Amethyst", hex(0xc17bff), crystal(108, hex(0x3b1670), hex(0xb889ff), hex(0xe2b8ff)), false});
    s.push_back({"Candy", hex(0xff8fcf), candy(109, hex(0xff7ab8), hex(0xfff2f8), hex(0x8ff0d0)), false});
    s.push_back({"Toxic", hex(0xb6f24a),
                 gas(110, {hex(0x3d6b1f), hex(0x9bd13e), hex(0xe4f57a), hex(0x6fae2c), hex(0xd2ee5c),
                           hex(0x4f8a25), hex(0xb9e24c), hex(0x35561a)},
                     1.6f, true, hex(0xf6ff9c)),
                 false});
    s.push_back({"Neptune", hex(0x4f86ff),
                 gas(111, {hex(0x1b2e8c), hex(0x3b62d8), hex(0x6d9bff), hex(0x2f4fc4), hex(0x5f8cf5),
                           hex(0x233aa8)},
                     0.8f, true, hex(0xcfe2ff)),
                 true});
    s.back().look.ring = bandedRing(211, hex(0x9fb8ff), hex(0x5a6fc8), 1.3f, 1.52f, 0.22f, 0.28f, 0.55f);
    s.push_back({"Dune", hex(0xe0744a), rocky(112, hex(0x6e2a1c), hex(0xc0583a), hex(0xeea070), 0.4f, 1.6f), false});
    s.back().look.atmosphere = hex(0xff9a6a, 0.45f);
    s.back().look.atmosphereSize = 0.06f;
    TerraColours jungle;
    jungle.deep = hex(0x0b4d5e);
    jungle.shallow = hex(0x27b39c);
    jungle.low = hex(0x1f7a2e);
    jungle.high = hex(0x5db83a);
    jungle.peak = hex(0xc7e07a);
    jungle.seaLevel = -0.12f;
    jungle.clouds = 0.75f;
    jungle.iceCaps = false;
    s.push_back({"Jungle", hex(0x6be06b), terra(113, jungle), false});
    s.push_back({"Sol", hex(0xffd24a), sun(114, hex(0xe0431c), hex(0xffa423), hex(0xfff3b0)), false});
    s.push_back({"Cyber", hex(0x3ff0ff), cyber(115, hex(0x1a2440), hex(0x3ff0ff)), false});
    s.push_back({"Aurora", hex(0x8affc8), aurora(116), false});
    s.push_back({"Obsidian", hex(0xff4fd8), veins(117, hex(0x15101f), hex(0xff3fd0)), false});
    s.push_back({"Cotton", hex(0xf7b2ff),
                 gas(118, {hex(0xa9c8ff), hex(0xf9c4ec), hex(0xfff1f8), hex(0xc6b4ff), hex(0xffd0e6),
                           hex(0xb4e4ff)},
                     0.9f, false, {}),
                 true});
    s.back().look.ring = bandedRing(218, hex(0xfff0fb), hex(0xb7a6ff), 1.22f, 1.56f, 0.34f, 0.4f, 0.8f);
    s.push_back({"Aurum", hex(0xffcf4a), metal(119, hex(0x9a6a1c), hex(0xffd770)), false});
    s.push_back({"Opal", hex(0xe6dcff), prism(120), false});
    return s;
}

// A chip of the skin's own planet for its destruction effect: a close-up of
// its surface cut into a jagged shard, with a lit edge so it reads as solid.
void paintChunk(Image& img, SphereLook look, int variant) {
    const float s = static_cast<float>(img.width());
    // look is a by-value copy, so stripping the ring and atmosphere here leaves the skin's other
    // pictures as they are.
    look.ring.reset();
    look.atmosphere = look.atmosphere.withAlpha(0.0f);
    // variant is the skin's index, so the tilt grows from one skin to the next; variant 3 adds
    // 2.1.
    look.tilt += 0.7f * static_cast<float>(variant);
    Image surface(img.width(), img.height());
    // The sphere is larger than the picture, so surface fills it to the corners. At 40 pixels the
    // centre is (14, 12) and the radius 56, while the farthest corner is only about 38 away.
    paintSphere(surface, s * 0.35f, s * 0.3f, s * 1.4f, look);
    cairo_t* cr = img.cr();
    static const double shapes[2][5][2] = {
        {{0.16, 0.34}, {0.6, 0.1}, {0.9, 0.5}, {0.56, 0.9}, {0.12, 0.7}},
        {{0.3, 0.12}, {0.86, 0.26}, {0.8, 0.74}, {0.36, 0.88}, {0.1, 0.46}},
    };
    // Corners are fractions of the picture size, and even and odd variants take different
    // outlines. With no current point yet, the first cairo_line_to acts as a move.
    for (const auto& p : shapes[variant % 2]) cairo_line_to(cr, p[0] * s, p[1] * s);
    cairo_close_path(cr);
    cairo_set_source_surface(cr, surface.surface(), 0, 0);
    // Preserving the path lets the stroke below trace the same shard for its lit edge.
    cairo_fill_preserve(cr);
    draw::source(cr, hex(0xffffff, 0.35f));
    cairo_set_line_width(cr, s * 0.05);
    cairo_stroke(cr);
}

void paintMoon(Image& img) {
    float r = static_cast<float>(img.width()) * 0.4f;
    SphereLook look = looks::rocky(301, hex(0x55526a), hex(0x9895a8), hex(0xdad6e4), 0.6f, 1.8f);
    look.atmosphere = hex(0xd8e2ff, 0.35f);
    look.atmosphereSize = 0.12f;
    paintSphere(img, img.width() / 2.0f, img.height() / 2.0f, r, look);
}

// A bubble around a moon: clear in the middle, bright at the rim, with a
// highlight arc and a soft halo so it reads as energy, not glass.
void paintShield(Image& img) {
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0, r = img.width() * 0.4;
    // The stops are spread from 0.55 r to 1.22 r, so the brightest one at 0.86 lies near 1.13 r.
    // The outer end is 0.488 of the width, just inside the sprite, so the halo fades out before
    // the border.
    draw::radial(cr, c, c, r * 0.55, r * 1.22,
                 {{0.0, hex(0x5ee7ff, 0.0f)}, {0.55, hex(0x5ee7ff, 0.18f)}, {0.82, hex(0x8ff3ff, 0.55f)},
                  {0.86, hex(0xe8fdff, 0.9f)}, {0.9, hex(0x6fe8ff, 0.45f)}, {1.0, hex(0x2fb8ff, 0.0f)}});
    draw::circle(cr, c, c, r * 1.22);
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    draw::source(cr, hex(0xffffff, 0.75f));
    cairo_set_line_width(cr, r * 0.07);
    // Cairo's angles turn clockwise on screen because y points down, so this arc lies at the upper
    // left and the shorter one below starts at the top.
    cairo_arc(cr, c, c, r * 0.84, M_PI * 1.08, M_PI * 1.42);
    cairo_stroke(cr);
    draw::source(cr, hex(0xffffff, 0.35f));
    cairo_set_line_width(cr, r * 0.04);
    cairo_arc(cr, c, c, r * 0.84, M_PI * 1.5, M_PI * 1.58);
    cairo_stroke(cr);
    // Faint hexagon cells show it is a force field.
    draw::source(cr, hex(0xbff6ff, 0.12f));
    cairo_set_line_width(cr, 1.0);
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            // Odd rows move half a cell sideways to give a honeycomb. For negative odd j the
            // remainder is -1, which still counts as true, so rows on both sides of the centre
            // shift alike.
            double hx = c + (i + (j % 2 ? 0.5 : 0.0)) * r * 0.34, hy = c + j * r * 0.3;
            double dd = std::hypot(hx - c, hy - c);
            // Corners reach 0.17 r beyond a cell's centre, so this limit keeps the pattern within
            // 0.87 r, clear of the brightest part of the rim.
            if (dd > r * 0.7) continue;
            // Drops the current point, so the first cairo_line_to starts a new outline instead of
            // drawing a line from the previous hexagon.
            cairo_new_sub_path(cr);
            for (int k = 0; k < 6; ++k) {
                double a = M_PI / 6 + k * M_PI / 3;
                cairo_line_to(cr, hx + r * 0.17 * std::cos(a), hy + r * 0.17 * std::sin(a));
            }
            cairo_close_path(cr);
        }
    // One stroke for the whole path keeps the faint alpha even where outlines meet or cross.
    cairo_stroke(cr);
}

// The game's window and task-bar icon: the default planet with a moon on
// its orbit, as the player first sees them.
void paintIcon(Image& img, const SphereLook& planet) {
    const float size = static_cast<float>(img.width());
    const float c = size / 2.0f;
    cairo_t* cr = img.cr();
    // The moon's orbit, tilted like the circling seen on screen.
    cairo_save(cr);
    cairo_translate(cr, c, c);
    // Flattens the circle into an ellipse: at 256 pixels it is about 113 wide and 47 high from the
    // centre. The stroke happens under the same scale, so the line is thinner at the top and
    // bottom than at the sides.
    cairo_scale(cr, 1.0, 0.42);
    cairo_rotate(cr, -0.35);
    draw::source(cr, hex(0xbfd4ff, 0.55f));
    cairo_set_line_width(cr, size * 0.018);
    cairo_arc(cr, 0, 0, size * 0.44, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Painted after the orbit, with a radius of about 77, so the planet hides the middle of the
    // ellipse and leaves its two ends showing.
    paintSphere(img, c, c, size * 0.3f, planet, 2);
    SphereLook moon = looks::rocky(301, hex(0x55526a), hex(0x9895a8), hex(0xdad6e4), 0.6f, 1.8f);
    moon.atmosphere = hex(0xd8e2ff, 0.35f);
    moon.atmosphereSize = 0.12f;
    paintSphere(img, size * 0.82f, size * 0.3f, size * 0.1f, moon, 2);
}

}  // namespace

void addPlayerArt(Catalog& c) {
    std::vector<Skin> list = skins();
    for (size_t i = 0; i < list.size(); ++i) {
        Skin skin = list[i];
        Asset& a = c.add("player/skin_" + std::to_string(i), 128, 128, [skin](Image& img) {
            // The smaller radius leaves 24 pixels around a ringed planet instead of 14.
            paintSphere(img, 64, 64, skin.ringed ? 40.0f : 50.0f, skin.look, 2);
        });
        a.meta["skinIndex"] = static_cast<int>(i);
        // Skin titles are string literals, so the pointer stays valid after the list is gone.
        a.meta["title"] = skin.title;
        // Three decimals are plenty for a tint and keep the manifest readable.
        auto round3 = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
        a.meta["effectTint"] = {round3(skin.tint.r), round3(skin.tint.g), round3(skin.tint.b), 1.0};
    }
    // The same planets large for the shop's offers, and chips of each for
    // its destruction effect (templates/skins/PlanetExplosion_N).
    for (size_t i = 0; i < list.size(); ++i) {
        Skin skin = list[i];
        c.add("shop/skin_" + std::to_string(i), 256, 256, [skin](Image& img) {
            // Canvas and radii are exactly twice those of the player sprite, so the shop shows the
            // planet in the same framing. Change both together.
            paintSphere(img, 128, 128, skin.ringed ? 80.0f : 100.0f, skin.look, 2);
        });
        // The index goes in as the variant, which settles both the outline and the extra tilt of
        // this skin's chip.
        c.add("fx/skin_" + std::to_string(i) + "_chunk", 40, 40,
              [skin, i](Image& img) { paintChunk(img, skin.look, static_cast<int>(i)); });
    }
    c.add("moon/moon", 48, 48, paintMoon);
    c.add("moon/shield", 96, 96, paintShield);
    // Copies the look of the first skin, so the list must not be empty and the icon follows
    // whatever stands at index 0.
    const SphereLook planet = list[0].look;
    c.add("app/icon", 256, 256, [planet](Image& img) { paintIcon(img, planet); });
}

}  // namespace artgen
