// The galaxy menu: its wide backdrop band, one emblem per sector and the
// rings that mark a level's planet as locked, open, completed or selected.

#include <cmath>
#include <string>

#include "tools/artgen/Catalog.h"
#include "tools/artgen/Draw.h"
#include "tools/artgen/Fonts.h"
#include "tools/artgen/Glyphs.h"
#include "tools/artgen/Image.h"
#include "tools/artgen/Noise.h"
#include "tools/artgen/Space.h"

namespace artgen {

namespace {

// Shared by the emblems and the colour metadata, so the two can't drift apart. The loops in
// paintSector() and addMenuArt() repeat the count of 7 and must change with it.
const Rgba kSectorColours[7] = {hex(0x4de1ff), hex(0xa77bff), hex(0xff5ecb), hex(0xff9a4a),
                                hex(0xffd166), hex(0x5cf2a0), hex(0xff5e6e)};

// The galaxy seen edge-on: a luminous band wandering across the map with dark
// dust lanes and a warm core, thick with stars. Repeats every 4096 pixels.
void paintGalaxy(Image& img) {
    // The sky goes down first, then the translucent clouds, then the stars, so neither the band
    // nor its dust lanes dim a star.
    space::skyGradient(img, hex(0x05061a), hex(0x0e0f36), hex(0x1c0f40));
    Noise n(1401);
    float W = static_cast<float>(img.width()), H = static_cast<float>(img.height());
    const float tau = 2.0f * static_cast<float>(M_PI);
    // Height of the band's middle at x. The sines make one and two whole cycles per width, so the
    // curve meets itself at the edges. At a height of 1152 it swings about 115 and 46 pixels
    // around 599.
    auto centre = [=](float x) {
        return H * 0.52f + H * 0.1f * std::sin(tau * x / W) + H * 0.04f * std::sin(2 * tau * x / W + 1.0f);
    };
    const int period = 8;
    space::shadeCoarse(img, 2, true, [=](float x, float y) {
        // Both axes are divided by the width, which keeps the noise cells square: at 4096 pixels
        // one unit is 512 pixels.
        float u = x / W * period, v = y / W * period;
        // Signed distance from the middle as a fraction of the height, so the falloffs below scale
        // with the image: 0.22 is about 253 pixels, 0.085 about 98.
        float off = (y - centre(x)) / H;
        float wob = n.fbm(u, v, 0.3f, 4, period) * 0.05f;
        float band = std::exp(-std::pow((off + wob) / 0.22f, 2.0f));
        float core = std::exp(-std::pow((off + wob * 0.5f) / 0.085f, 2.0f));
        // Across the width u * 1.5 covers 12 units, the same as the period passed in, so the left
        // and right edges match.
        float cloud = 0.5f + 0.5f * n.fbm(u * 1.5f, v * 1.5f, 2.0f, 6, period * 3 / 2);
        float tint = 0.5f + 0.5f * n.fbm(u * 0.4f, v * 0.4f, 8.0f, 2, period / 2);
        // u * 1.25 spans exactly period * 5 / 4 whole noise units, so the lanes tile.
        float lanes = n.ridged(u * 1.25f, v * 3.0f, 4.4f, 5, 0.55f, period * 5 / 4);
        // The second factor confines the lanes to the middle of the band.
        float dust = smoothstep(0.6f, 0.92f, lanes) * std::exp(-std::pow(off / 0.08f, 2.0f));
        Rgba edge = mix(hex(0x2f4ab8), hex(0x2a9ab8), smoothstep(0.5f, 0.8f, tint));
        Rgba c = mix(edge, hex(0x9a4ac8), cloud);
        c = mix(c, hex(0xd86aa8), smoothstep(0.6f, 0.9f, cloud) * (1.0f - tint) * 0.6f);
        c = mix(c, hex(0xffc0d0), core * 0.45f * (0.6f + 0.4f * cloud));
        // Cubing narrows the cream to the very centre: where core is 0.5, only 0.125 is left. Dust
        // is mixed in after it, so the lanes cut across the brightest part too.
        c = mix(c, hex(0xffe6c0), core * core * core * 0.35f);
        c = mix(c, hex(0x2a1430), dust * 0.6f);
        float a = band * (0.3f + 0.5f * cloud) + core * 0.3f;
        // Faint far clouds away from the band, so the map is never flat.
        float haze = smoothstep(0.2f, 0.9f, cloud) * 0.14f * (1.0f - band);
        return over(c.withAlpha(clamp01(a)), hex(0x6a3ab0).withAlpha(haze));
    });
    // Follows the same curve as the clouds, from 1 on the middle line through about 0.44 at 0.14
    // of the height to a floor of 0.12. Only the dust field uses it; the bright stars pass
    // nullptr.
    auto nearBand = [=](float x, float y) {
        float off = (y - centre(x)) / H;
        return 0.12f + 0.88f * std::exp(-std::pow(off / 0.14f, 2.0f));
    };
    space::StarField dust{9000, 0.45f, 1.1f, 0.25f, 0.85f, 0.0f, 0.0f, 1402, nearBand};
    space::paintStars(img, dust);
    space::StarField bright{400, 1.0f, 2.6f, 0.6f, 1.0f, 0.5f, 0.08f, 1403, nullptr};
    space::paintStars(img, bright);
}

// Sector emblem: a glowing badge with the sector's number and seven marks
// around the rim, the sector's own one lit.
void paintSector(Image& img, int index) {
    // Index must be 0 to 6, as it picks the colour unchecked. The number shown is one higher.
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0;
    Rgba col = kSectorColours[index];
    draw::glow(cr, c, c, c, col.withAlpha(0.45f));
    // The disc gets its own transparent image so that its shadow is made from its shape alone,
    // without the glow already in img.
    Image badge(img.width(), img.height());
    cairo_t* bc = badge.cr();
    draw::radialFocus(bc, c - c * 0.25, c - c * 0.3, c, c, c * 0.66,
                      {{0, mix(hex(0x2c2670), col, 0.25f)}, {0.7, hex(0x15123e)}, {1, hex(0x0c0a28)}});
    draw::circle(bc, c, c, c * 0.64);
    cairo_fill(bc);
    draw::shadow(img, badge, 0, 4, 8, hex(0x020110, 0.7f));
    img.paint(badge);
    // Inner rim glow and the outer ring.
    draw::radial(cr, c, c, c * 0.5, c * 0.64,
                 {{0, col.withAlpha(0)}, {0.85, col.withAlpha(0.45f)}, {1, col.withAlpha(0.9f)}});
    draw::circle(cr, c, c, c * 0.64);
    cairo_fill(cr);
    cairo_set_line_width(cr, 3);
    draw::source(cr, mix(col, hex(0xffffff), 0.4f).withAlpha(0.9f));
    draw::circle(cr, c, c, c * 0.76);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    draw::source(cr, col.withAlpha(0.55f));
    // cairo_arc joins any current point to the start of the arc with a straight line; a new
    // sub-path rules that out.
    cairo_new_sub_path(cr);
    // This arc spans 144 to 216 degrees, centred on the left side; the second mirrors it on the
    // right.
    cairo_arc(cr, c, c, c * 0.86, M_PI * 0.8, M_PI * 1.2);
    cairo_stroke(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, c, c, c * 0.86, M_PI * 1.8, M_PI * 2.2);
    cairo_stroke(cr);
    for (int i = 0; i < 7; ++i) {
        // The first mark sits at the top. Since y grows downward, the others follow clockwise,
        // about 51 degrees apart, on the thin ring's radius.
        double a = -M_PI / 2 + 2 * M_PI * i / 7;
        double x = c + c * 0.76 * std::cos(a), y = c + c * 0.76 * std::sin(a);
        bool lit = i == index;
        if (lit) draw::glow(cr, x, y, 16, hex(0xffffff, 0.9f));
        draw::source(cr, lit ? hex(0xffffff) : mix(col, hex(0x15123e), 0.3f));
        draw::circle(cr, x, y, lit ? 6 : 4);
        cairo_fill(cr);
    }
    // The number, in the game's typeface, with a glow of the sector's colour.
    std::string label = std::to_string(index + 1);
    Image text(img.width(), img.height());
    cairo_t* tc = text.cr();
    useFont(tc, comfortaaBold(), c * 0.78);
    cairo_text_extents_t e;
    cairo_text_extents(tc, label.c_str(), &e);
    // Centres the visible ink rather than the advance box. With c = 128, a width of 40 and a
    // bearing of 6, the pen starts at 102 and the ink covers 108 to 148.
    cairo_move_to(tc, c - e.width / 2 - e.x_bearing, c - e.height / 2 - e.y_bearing);
    cairo_text_path(tc, label.c_str());
    // Changing the source leaves the text path in place, so this gradient fills the digit, fitted
    // to its ink height.
    draw::linear(tc, 0, c - e.height / 2, 0, c + e.height / 2,
                 {{0, hex(0xffffff)}, {0.6, mix(col, hex(0xffffff), 0.55f)}, {1, col}});
    cairo_fill(tc);
    // The coloured glow goes first, then the tight dark shadow, then the digit, so the shadow
    // separates the digit from its own glow.
    draw::shadow(img, text, 0, 0, 10, col.withAlpha(0.9f));
    draw::shadow(img, text, 0, 3, 3, hex(0x05031a, 0.6f));
    img.paint(text);
}

// A marker ring at 42% of the sprite's size: the planet sprite sits inside.
void ring(Image& img, Rgba col, double width, double glowAlpha, bool dashed, double radiusScale = 1.0) {
    cairo_t* cr = img.cr();
    // At 192 pixels c is 96 and R is 80.64. badge() repeats the 0.84 to find the ring, so the two
    // must change together.
    double c = img.width() / 2.0, R = c * 0.84 * radiusScale;
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    cairo_set_line_width(sc, width);
    draw::source(sc, col);
    if (dashed) {
        // One dash and its gap take a 48th of the circumference, so the pattern closes without a
        // cut dash. At R = 80.64 that is 6.3 on and 4.2 off; round caps on a 3 pixel line narrow
        // the gap to about 1.2.
        double dash[] = {R * 2 * M_PI / 48 * 0.6, R * 2 * M_PI / 48 * 0.4};
        cairo_set_dash(sc, dash, 2, 0);
        cairo_set_line_cap(sc, CAIRO_LINE_CAP_ROUND);
    }
    draw::circle(sc, c, c, R);
    cairo_stroke(sc);
    // A glowAlpha of 0 skips the halo entirely, as for the locked ring.
    if (glowAlpha > 0) draw::shadow(img, shape, 0, 0, 10, col.withAlpha(static_cast<float>(glowAlpha)));
    img.paint(shape);
    (void)cr;
}

// A small round badge on the ring's lower right holding a glyph.
template <typename Glyph>
void badge(Image& img, Rgba fill, Rgba glyphColour, Glyph g) {
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0, R = c * 0.84;
    // With y pointing down, 45 degrees is the lower right. In a 192 pixel sprite the centre lands
    // near 153 with a radius of 16.3, which leaves room for the shadow. The position assumes a
    // ring with radiusScale 1.
    double bx = c + R * std::cos(M_PI / 4), by = c + R * std::sin(M_PI / 4), br = c * 0.17;
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    draw::radialFocus(sc, bx - br * 0.4, by - br * 0.5, bx, by, br,
                      {{0, mix(fill, hex(0xffffff), 0.45f)}, {0.7, fill}, {1, fill * 0.7f}});
    draw::circle(sc, bx, by, br);
    cairo_fill(sc);
    draw::shadow(img, shape, 0, 2, 4, hex(0x05031a, 0.6f));
    img.paint(shape);
    draw::source(cr, glyphColour);
    // The glyph can be anything callable with a context, a centre and a size. It draws straight
    // onto img, so it must come after the disc is painted.
    g(cr, bx, by, br * 1.15);
}

void paintStarSlot(Image& img) {
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0;
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    draw::source(sc, hex(0xffffff));
    // The same centre and radii as in paintStarOutline(), so the filled star and the outline line
    // up when stacked. Change them in both.
    draw::star(sc, c, c + c * 0.05, c * 0.86, c * 0.43, 5, 0, 0.45);
    cairo_fill(sc);
    draw::shadow(img, shape, 0, 1, 3, hex(0x000000, 0.35f));
    img.paint(shape);
    (void)cr;
}

// The outline a star sprite sits in, so an uncollected (dim) star still
// shows its place on the dark panel.
void paintStarOutline(Image& img) {
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0;
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    draw::source(cr, hex(0xb8b0ff, 0.55f));
    draw::star(cr, c, c + c * 0.05, c * 0.86, c * 0.43, 5, 0, 0.45);
    cairo_stroke(cr);
}

// A pill: the corner radius is half the inner height, so at 160 by 64 the ends are half circles of
// radius 26. The 6 pixel inset leaves space for the shadow.
void paintStarPanel(Image& img) {
    cairo_t* cr = img.cr();
    double w = img.width(), h = img.height();
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    draw::roundedRect(sc, 6, 6, w - 12, h - 12, (h - 12) / 2);
    draw::linear(sc, 0, 6, 0, h - 6, {{0, hex(0x2a2670, 0.92f)}, {1, hex(0x15123e, 0.92f)}});
    cairo_fill(sc);
    draw::shadow(img, shape, 0, 2, 6, hex(0x020110, 0.6f));
    img.paint(shape);
    // One pixel further in, with the radius reduced to match, so the outline runs parallel to the
    // edge.
    draw::roundedRect(cr, 7, 7, w - 14, h - 14, (h - 14) / 2);
    cairo_set_line_width(cr, 1.5);
    draw::source(cr, hex(0x9a8cff, 0.6f));
    cairo_stroke(cr);
}

// Where the journey ends, shown on the map when every planet is done: a
// radiant golden gate with long rays.
void paintFinalDestination(Image& img) {
    Noise n(1451);
    // R is a quarter of the width, so d reaches 2 at the middle of each side.
    float c = img.width() / 2.0f, R = c * 0.5f;
    img.shade([=](float x, float y) {
        float dx = x - c, dy = y - c;
        float d = std::hypot(dx, dy) / R;
        float ang = std::atan2(dy, dx);
        // Two sets of rays, 12 and 5, overlap unevenly. Whole multipliers keep them continuous
        // where the angle wraps, and the high powers thin each cosine lobe into a beam.
        float rays = std::pow(0.5f + 0.5f * std::cos(ang * 12.0f), 6.0f) * 0.6f +
                     std::pow(0.5f + 0.5f * std::cos(ang * 5.0f + 0.7f), 10.0f) * 0.5f;
        // Beams keep full strength up to d = 0.6, then decay. The last factor reaches zero at
        // 1.95, just before the sprite's side, so no beam is cut off.
        float rayA = rays * std::exp(-std::max(0.0f, d - 0.6f) * 1.6f) * (1.0f - smoothstep(1.6f, 1.95f, d));
        float halo = std::exp(-d * d / 0.9f) * 0.55f;
        // The log winds the arms tighter toward the centre, and the added 0.05 keeps it finite at
        // d = 0.
        float swirl = 0.5f + 0.5f * std::cos(ang * 3.0f + 5.0f * std::log(d + 0.05f) +
                                             n.fbm(dx / R, dy / R, 0.4f, 3) * 1.2f);
        float disc = (1.0f - smoothstep(0.7f, 0.8f, d)) * (0.55f + 0.45f * swirl);
        // Centred at 0.78, the bright ring covers the soft edge where the disc ends.
        float ringA = std::exp(-std::pow((d - 0.78f) / 0.035f, 2.0f));
        float core = std::exp(-d * d / 0.04f);
        // Layers build from the back: halo and rays, disc, ring, and last the white core.
        Rgba out = hex(0xff9a4a).withAlpha(clamp01(halo + rayA * 0.8f));
        out = over(mix(hex(0xffb347), hex(0xfff0c0), swirl).withAlpha(clamp01(disc * 0.9f)), out);
        out = over(hex(0xfff6d8).withAlpha(clamp01(ringA)), out);
        out = over(hex(0xffffff).withAlpha(clamp01(core)), out);
        return out;
    });
}

}  // namespace

void addMenuArt(Catalog& c) {
    for (int i = 0; i < 7; ++i) {
        // The lambda copies i, so each painter keeps its own sector number whenever it runs.
        Asset& a = c.add("menu/sector_" + std::to_string(i), 256, 256, [i](Image& img) { paintSector(img, i); });
        const Rgba& col = kSectorColours[i];
        // Trims float noise from the stored metadata: 0.30196 becomes 0.302. Widening to double
        // first keeps the rounded value clean.
        auto round3 = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
        a.meta["colour"] = {round3(col.r), round3(col.g), round3(col.b), 1.0};
    }
    // The ring is drawn before the badge, which has to cover the stretch of ring beneath it. The
    // completed marker follows the same order.
    c.add("menu/planet_locked", 192, 192, [](Image& img) {
        ring(img, hex(0x8a86b0, 0.75f), 3, 0.0, true);
        badge(img, hex(0x4a4670), hex(0xd8d4f0), glyph::lock);
    });
    // Always under a marker: the ring a completed planet keeps.
    c.add("menu/planet_base", 192, 192, [](Image& img) { ring(img, hex(0xffffff, 0.8f), 3, 0.45, false); });
    c.add("menu/planet_open", 192, 192, [](Image& img) { ring(img, hex(0x5ab4ff), 4, 0.9, false); });
    c.add("menu/planet_completed", 192, 192, [](Image& img) {
        ring(img, hex(0xffffff, 0.9f), 3, 0.5, false);
        badge(img, hex(0xffb52e), hex(0xffffff), glyph::check);
    });
    c.add("menu/planet_selected", 192, 192, [](Image& img) {
        // The 1.06 puts this ring around the others: its inner edge lies at about 83.0 pixels,
        // while the open ring ends at 82.6, so both can show at once.
        ring(img, hex(0x5cf28a), 5, 1.0, false, 1.06);
        cairo_t* cr = img.cr();
        double ctr = img.width() / 2.0, R = ctr * 0.84 * 1.06;
        draw::source(cr, hex(0xc8ffd8));
        for (int k = 0; k < 4; ++k) {
            double a = -M_PI / 2 + k * M_PI / 2;
            // Four arrowheads at the quarter turns point inward, with tips 10 pixels inside the
            // ring and bases 4 outside. The pair (-oy, ox) is the sideways direction that spreads
            // each base 8 pixels either way.
            double tx = ctr + (R - 10) * std::cos(a), ty = ctr + (R - 10) * std::sin(a);
            double ox = std::cos(a), oy = std::sin(a);
            cairo_move_to(cr, tx, ty);
            cairo_line_to(cr, tx + ox * 14 - oy * 8, ty + oy * 14 + ox * 8);
            cairo_line_to(cr, tx + ox * 14 + oy * 8, ty + oy * 14 - ox * 8);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    });
    // The painter names run across the asset names: paintStarSlot makes the filled star,
    // paintStarOutline the empty slot.
    c.add("menu/star", 48, 48, paintStarSlot);
    c.add("menu/star_slot", 48, 48, paintStarOutline);
    c.add("menu/final_destination", 384, 384, paintFinalDestination);
    Asset& panel = c.add("menu/star_panel", 160, 64, paintStarPanel);
    // The 32 equals the 6 pixel inset plus the 26 pixel corner radius in paintStarPanel(), so it
    // has to follow any change there.
    panel.border = {32, 26, 32, 26};
    // Width and height act separately in paintGalaxy(): the width sets the size of the clouds and
    // the length of the wave, the height sets the thickness of the band.
    Asset& galaxy = c.add("menu/galaxy_bg", 4096, 1152, paintGalaxy);
    galaxy.meta["tiles"] = "x";
}

}  // namespace artgen
