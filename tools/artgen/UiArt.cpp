// Interface pieces: 9-slice buttons and panels, icons, the slider, the
// transition cover and the MOONWAKE logo. Rounded, slightly glossy, with warm
// sunset buttons on deep indigo panels.

#include <cmath>
#include <functional>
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

// Shared by the button and the slider handle so their drop shadows match.
const Rgba kShadow = hex(0x07031a, 0.55f);

// The gloss value scales just the highlight on the upper half; the bright rim keeps its strength
// in every look.
struct ButtonLook {
    Rgba top, bottom, lip;
    float gloss;
    double press;  // how far the face has sunk onto its lip, pixels
};

void paintButton(Image& img, const ButtonLook& b) {
    cairo_t* cr = img.cr();
    // The width follows the image but the height is fixed for a canvas 96 pixels high: the face
    // starts at 6, is 76 tall and has 6 pixels of lip below, ending at 88. The remaining 8 pixels
    // leave room for the shadow.
    double w = img.width(), x = 8, y = 6, bw = w - 16, bh = 76, r = 30, lip = 6;
    double fy = y + b.press;
    // The lip is drawn on its own layer because the shadow is made from a finished shape. The
    // other painters here use the same pattern.
    Image base(img.width(), img.height());
    cairo_t* bc = base.cr();
    // The lip does not move with press; just the face does. At press 0 it shows 6 pixels of lip
    // and at press 4 it shows 2, so the button seems to sink in place.
    draw::roundedRect(bc, x, y + lip, bw, bh, r);
    draw::source(bc, b.lip);
    cairo_fill(bc);
    // The shadow goes down before the shape that casts it, or it would darken the lip.
    draw::shadow(img, base, 0, 3, 8, kShadow);
    img.paint(base);
    draw::roundedRect(cr, x, fy, bw, bh, r);
    draw::linear(cr, 0, fy, 0, fy + bh, {{0, b.top}, {1, b.bottom}});
    cairo_fill(cr);
    // Gloss over the top half, and a thin bright rim that fades downwards.
    draw::roundedRect(cr, x + 6, fy + 4, bw - 12, bh * 0.46, r - 6);
    draw::linear(cr, 0, fy + 4, 0, fy + 4 + bh * 0.46,
                 {{0, hex(0xffffff, 0.45f * b.gloss)}, {1, hex(0xffffff, 0.06f * b.gloss)}});
    cairo_fill(cr);
    // A stroke is centred on its path, so an inset of 1 keeps the 2 pixel line inside the face.
    // The radius shrinks by the same amount to keep the corners parallel.
    draw::roundedRect(cr, x + 1, fy + 1, bw - 2, bh - 2, r - 1);
    cairo_set_line_width(cr, 2);
    draw::linear(cr, 0, fy, 0, fy + bh, {{0, hex(0xffffff, 0.55f)}, {0.5, hex(0xffffff, 0.08f)}, {1, hex(0xffffff, 0.0f)}});
    cairo_stroke(cr);
}

void paintPanel(Image& img, Rgba top, Rgba bottom, Rgba rim) {
    cairo_t* cr = img.cr();
    // The margin of 12 holds the blurred shadow. Margin and corner radius add up to 52, which must
    // stay within the 64 pixel slice border set for the panels, or the corners would stretch.
    double w = img.width(), h = img.height(), m = 12, r = 40;
    Image body(img.width(), img.height());
    cairo_t* bc = body.cr();
    draw::roundedRect(bc, m, m, w - 2 * m, h - 2 * m, r);
    draw::linear(bc, 0, m, 0, h - m, {{0, top}, {1, bottom}});
    cairo_fill(bc);
    draw::shadow(img, body, 0, 4, 14, hex(0x030110, 0.6f));
    img.paint(body);
    // Soft light along the top inside edge.
    draw::roundedRect(cr, m + 3, m + 3, w - 2 * m - 6, 44, r - 3);
    draw::linear(cr, 0, m, 0, m + 44, {{0, hex(0xffffff, 0.12f)}, {1, hex(0xffffff, 0.0f)}});
    cairo_fill(cr);
    // Same inset as the button rim: the 2 pixel line sits just inside the panel edge.
    draw::roundedRect(cr, m + 1, m + 1, w - 2 * m - 2, h - 2 * m - 2, r - 1);
    cairo_set_line_width(cr, 2);
    draw::linear(cr, 0, m, 0, h - m, {{0, rim}, {1, rim.withAlpha(rim.a * 0.35f)}});
    cairo_stroke(cr);
}

// A white pictogram with a soft violet drop shadow, for icon buttons.
void paintWhiteIcon(Image& img, const std::function<void(cairo_t*, double, double, double)>& g) {
    // One centre value serves both axes, so the icon painters expect square images.
    double c = img.width() / 2.0;
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    // The gradient is set before the glyph is called because the glyph receives no colour of its
    // own. On a 96 pixel icon it runs from 18 to 78, about the height of a glyph 57.6 pixels in
    // size.
    draw::linear(sc, 0, c - 30, 0, c + 30, {{0, hex(0xffffff)}, {1, hex(0xdfe2ff)}});
    g(sc, c, c, img.width() * 0.6);
    draw::shadow(img, shape, 0, 3, 5, hex(0x1a0a48, 0.6f));
    img.paint(shape);
}

void goldStar(cairo_t* cr, double c, double R) {
    // The focus sits up and to the left of the centre, which puts the brightest gold there and
    // leaves the lower right darkest.
    draw::radialFocus(cr, c - R * 0.3, c - R * 0.45, c, c, R * 1.05,
                      {{0, hex(0xfffbe0)}, {0.3, hex(0xffe27a)}, {0.7, hex(0xffb52e)}, {1, hex(0xe8781a)}});
    draw::star(cr, c, c + R * 0.05, R, R * 0.5, 5, 0, 0.45);
    // Filling with preserve keeps the path, so the outline below can stroke the same star without
    // building it again.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    draw::source(cr, hex(0xb84a12, 0.8f));
    cairo_stroke(cr);
    // A smaller star inside the first carries a white sheen that fades out below the middle.
    draw::linear(cr, c, c - R, c, c + R * 0.3, {{0, hex(0xffffff, 0.65f)}, {1, hex(0xffffff, 0.0f)}});
    draw::star(cr, c, c + R * 0.02, R * 0.62, R * 0.3, 5, 0, 0.45);
    cairo_fill(cr);
}

void paintStarFull(Image& img) {
    double c = img.width() / 2.0;
    Image shape(img.width(), img.height());
    goldStar(shape.cr(), c, c * 0.8);
    // Two shadows from one shape: an even golden glow with no offset, then a dark one shifted
    // down. On a 96 pixel icon the star's radius is 38.4, which leaves nearly 10 pixels for the
    // glow.
    draw::shadow(img, shape, 0, 0, 10, hex(0xffb52e, 0.6f));
    draw::shadow(img, shape, 0, 3, 4, hex(0x3a1400, 0.45f));
    img.paint(shape);
}

void paintStarEmpty(Image& img) {
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0, R = c * 0.8;
    // Centre, radii and rounding are the same as in goldStar, so an empty star can be swapped for
    // a full one without a jump.
    draw::star(cr, c, c + R * 0.05, R, R * 0.5, 5, 0, 0.45);
    draw::source(cr, hex(0x120f34, 0.65f));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    draw::source(cr, hex(0x8a80c8, 0.85f));
    cairo_stroke(cr);
}

// The EP coin: gold with a raised rim and an embossed star.
void paintCoin(Image& img) {
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0, R = c * 0.8;
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    draw::radialFocus(sc, c - R * 0.4, c - R * 0.5, c, c, R,
                      {{0, hex(0xfff4c0)}, {0.45, hex(0xffcc4a)}, {0.85, hex(0xe8901a)}, {1, hex(0xb8600e)}});
    draw::circle(sc, c, c, R);
    cairo_fill(sc);
    draw::shadow(img, shape, 0, 3, 5, hex(0x3a1400, 0.5f));
    img.paint(shape);
    cairo_set_line_width(cr, 3);
    // Dark at the top and light at the bottom, the reverse of the disc's own shading, so the thin
    // circle looks like a step in the metal.
    draw::linear(cr, 0, c - R, 0, c + R, {{0, hex(0xb86a10, 0.8f)}, {1, hex(0xfff0b0, 0.8f)}});
    draw::circle(cr, c, c, R * 0.76);
    cairo_stroke(cr);
    draw::linear(cr, 0, c - R * 0.5, 0, c + R * 0.5, {{0, hex(0xfffbe8)}, {1, hex(0xffc040)}});
    draw::star(cr, c, c + R * 0.04, R * 0.48, R * 0.22, 5, 0, 0.4);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    draw::source(cr, hex(0xb8600e, 0.7f));
    cairo_stroke(cr);
}

// Moon shield booster: a crest of cyan energy with a crescent moon.
void paintShieldIcon(Image& img) {
    cairo_t* cr = img.cr();
    // Shapes scale with the image, so the same painter serves the 96 pixel icon and the 256 pixel
    // shop picture. Line widths and shadow sizes are fixed in pixels and look finer on the large
    // one.
    double c = img.width() / 2.0, s = img.width() * 0.74;
    // Builds the path and leaves colour and painting to the caller. The factor k scales about the
    // centre, so the full crest and the inner line at 0.84 keep the same form.
    auto crest = [&](cairo_t* ctx, double k) {
        double w = s * 0.42 * k, top = c - s * 0.44 * k, bottom = c + s * 0.48 * k;
        cairo_new_sub_path(ctx);
        cairo_move_to(ctx, c, top);
        cairo_curve_to(ctx, c + w * 0.5, top + s * 0.08 * k, c + w, top + s * 0.08 * k, c + w, top + s * 0.1 * k);
        cairo_curve_to(ctx, c + w, c + s * 0.12 * k, c + w * 0.6, c + s * 0.34 * k, c, bottom);
        cairo_curve_to(ctx, c - w * 0.6, c + s * 0.34 * k, c - w, c + s * 0.12 * k, c - w, top + s * 0.1 * k);
        cairo_curve_to(ctx, c - w, top + s * 0.08 * k, c - w * 0.5, top + s * 0.08 * k, c, top);
        cairo_close_path(ctx);
    };
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    crest(sc, 1.0);
    draw::linear(sc, 0, c - s * 0.45, 0, c + s * 0.5, {{0, hex(0xb8f6ff)}, {0.5, hex(0x36c8f0)}, {1, hex(0x1458a8)}});
    cairo_fill(sc);
    draw::shadow(img, shape, 0, 0, 10, hex(0x4de1ff, 0.7f));
    draw::shadow(img, shape, 0, 3, 4, hex(0x061a3a, 0.5f));
    img.paint(shape);
    crest(cr, 0.84);
    cairo_set_line_width(cr, 2.5);
    draw::source(cr, hex(0xffffff, 0.7f));
    cairo_stroke(cr);
    // Crescent moon.
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    draw::circle(cr, c, c + 2, s * 0.2);
    draw::circle(cr, c + s * 0.09, c - s * 0.04, s * 0.17);
    // With the even-odd rule the clip keeps what lies in exactly one of the two circles, which is
    // a crescent on either side. Filling the first circle alone then leaves just its own crescent.
    cairo_clip(cr);
    draw::source(cr, hex(0xffffff));
    draw::circle(cr, c, c + 2, s * 0.2);
    cairo_fill(cr);
    // Drops the clip and the fill rule together, so neither affects later drawing on this image.
    cairo_restore(cr);
}

void paintRocketIcon(Image& img) {
    double c = img.width() / 2.0;
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    // The rocket is modelled pointing along +x around the origin, then turned by 45 degrees to aim
    // up and right. The transform stays on this temporary layer, so it needs no save and restore.
    cairo_translate(sc, c, c);
    cairo_rotate(sc, -M_PI / 4);
    double L = img.width() * 0.4;
    // Parts are layered from the back: glow, flame, fins, hull, window, band. The hull hides the
    // front of the flame and the roots of the fins.
    draw::glow(sc, -L * 0.95, 0, L * 0.45, hex(0x4de1ff, 0.8f));
    draw::linear(sc, -L * 1.2, 0, -L * 0.6, 0, {{0, hex(0x4de1ff, 0)}, {1, hex(0xffffff)}});
    cairo_move_to(sc, -L * 0.6, -L * 0.14);
    cairo_curve_to(sc, -L * 0.9, -L * 0.1, -L * 1.1, -L * 0.02, -L * 1.25, 0);
    cairo_curve_to(sc, -L * 1.1, L * 0.02, -L * 0.9, L * 0.1, -L * 0.6, L * 0.14);
    cairo_close_path(sc);
    cairo_fill(sc);
    draw::linear(sc, 0, -L * 0.4, 0, L * 0.4, {{0, hex(0x9af0ff)}, {0.5, hex(0x1fb8e8)}, {1, hex(0x0b4f8a)}});
    // Both fins are one path. Its inner corners at 0.2 L are within the hull's half height of 0.22
    // L, so no gap shows where they join.
    cairo_move_to(sc, -L * 0.3, -L * 0.2);
    cairo_line_to(sc, -L * 0.72, -L * 0.46);
    cairo_line_to(sc, -L * 0.66, 0);
    cairo_line_to(sc, -L * 0.72, L * 0.46);
    cairo_line_to(sc, -L * 0.3, L * 0.2);
    cairo_close_path(sc);
    cairo_fill(sc);
    draw::linear(sc, 0, -L * 0.24, 0, L * 0.24, {{0, hex(0xffffff)}, {0.5, hex(0xe0e6ff)}, {1, hex(0x7a82b0)}});
    cairo_move_to(sc, -L * 0.66, -L * 0.22);
    cairo_line_to(sc, L * 0.4, -L * 0.22);
    cairo_curve_to(sc, L * 0.7, -L * 0.22, L * 0.9, -L * 0.1, L * 1.0, 0);
    cairo_curve_to(sc, L * 0.9, L * 0.1, L * 0.7, L * 0.22, L * 0.4, L * 0.22);
    cairo_line_to(sc, -L * 0.66, L * 0.22);
    cairo_close_path(sc);
    cairo_fill(sc);
    draw::radialFocus(sc, L * 0.3, -L * 0.06, L * 0.34, 0, L * 0.13,
                      {{0, hex(0xffffff)}, {0.4, hex(0x7fe8ff)}, {1, hex(0x0f3a6e)}});
    draw::circle(sc, L * 0.34, 0, L * 0.12);
    cairo_fill(sc);
    draw::source(sc, hex(0x4de1ff));
    // The band is exactly as tall as the straight part of the hull, 0.44 L, and must stay on that
    // part, because the nose tapers from 0.4 L onwards.
    cairo_rectangle(sc, -L * 0.2, -L * 0.22, L * 0.1, L * 0.44);
    cairo_fill(sc);
    draw::shadow(img, shape, 0, 3, 4, hex(0x061a3a, 0.5f));
    img.paint(shape);
}

void paintLockIcon(Image& img) {
    double c = img.width() / 2.0;
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    draw::linear(sc, 0, c - 30, 0, c + 30, {{0, hex(0xfff0b0)}, {0.5, hex(0xffc24a)}, {1, hex(0xc8781a)}});
    // As with the white icons, the glyph is drawn with the gradient set just before.
    glyph::lock(sc, c, c, img.width() * 0.72);
    draw::shadow(img, shape, 0, 3, 4, hex(0x2a1000, 0.55f));
    img.paint(shape);
}

void paintGift(Image& img) {
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0, s = img.width() * 0.7;
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    draw::linear(sc, 0, c - s * 0.1, 0, c + s * 0.45, {{0, hex(0xff7ab8)}, {1, hex(0xc02a78)}});
    draw::roundedRect(sc, c - s * 0.4, c - s * 0.06, s * 0.8, s * 0.52, s * 0.06);
    cairo_fill(sc);
    draw::linear(sc, 0, c - s * 0.24, 0, c, {{0, hex(0xffa8d8)}, {1, hex(0xe0468e)}});
    // The lid ends at 0.02 s above the centre while the box starts at 0.06 s above it. This
    // overlap hides the seam, and the lid is wider than the box on both sides.
    draw::roundedRect(sc, c - s * 0.47, c - s * 0.24, s * 0.94, s * 0.22, s * 0.05);
    cairo_fill(sc);
    draw::shadow(img, shape, 0, 3, 5, hex(0x2a0820, 0.55f));
    img.paint(shape);
    Rgba gold0 = hex(0xfff0a0), gold1 = hex(0xffb52e);
    draw::linear(cr, c - s * 0.07, 0, c + s * 0.07, 0, {{0, gold0}, {1, gold1}});
    // The band runs from the top of the lid to the bottom of the box: from -0.24 s, a height of
    // 0.7 s ends at 0.46 s. It is painted straight onto the image and casts no shadow.
    cairo_rectangle(cr, c - s * 0.07, c - s * 0.24, s * 0.14, s * 0.7);
    cairo_fill(cr);
    // Bow: two loops.
    cairo_set_line_width(cr, s * 0.07);
    draw::source(cr, gold1);
    // The side factor mirrors the loop. Both ends of each curve finish close to the knot, which is
    // drawn afterwards to cover them.
    for (int side : {-1, 1}) {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, c, c - s * 0.24);
        cairo_curve_to(cr, c + side * s * 0.1, c - s * 0.5, c + side * s * 0.34, c - s * 0.44, c + side * s * 0.04,
                       c - s * 0.25);
        cairo_stroke(cr);
    }
    draw::source(cr, gold0);
    draw::circle(cr, c, c - s * 0.25, s * 0.06);
    cairo_fill(cr);
}

void paintCalendar(Image& img) {
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0, s = img.width() * 0.72;
    double x = c - s * 0.45, y = c - s * 0.36, w = s * 0.9, h = s * 0.82;
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    draw::roundedRect(sc, x, y, w, h, s * 0.1);
    draw::linear(sc, 0, y, 0, y + h, {{0, hex(0xffffff)}, {1, hex(0xd8dcf4)}});
    cairo_fill(sc);
    draw::shadow(img, shape, 0, 3, 5, hex(0x1a0a48, 0.55f));
    img.paint(shape);
    cairo_save(cr);
    draw::roundedRect(cr, x, y, w, h, s * 0.1);
    // The header is a plain rectangle, so it is clipped to the page to follow its rounded top
    // corners. The clip must be gone before the binding rings, which stick out above the page.
    cairo_clip(cr);
    draw::linear(cr, 0, y, 0, y + h * 0.26, {{0, hex(0xff8a6a)}, {1, hex(0xff4a7a)}});
    cairo_rectangle(cr, x, y, w, h * 0.26);
    cairo_fill(cr);
    cairo_restore(cr);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            draw::source(cr, (i == 1 && j == 1) ? hex(0xff5a7a) : hex(0x8a86b8, 0.8f));
            // Columns start at 0.16, 0.41 and 0.66 of the width and are 0.18 wide, so the last
            // ends at 0.84 and both side margins are equal. The middle cell is the highlighted
            // day.
            draw::roundedRect(cr, x + w * 0.16 + i * w * 0.25, y + h * 0.38 + j * h * 0.19, w * 0.18, h * 0.13, 2);
            cairo_fill(cr);
        }
    for (int side : {-1, 1}) {
        draw::linear(cr, 0, y - s * 0.08, 0, y + s * 0.1, {{0, hex(0xe8ecff)}, {1, hex(0x8a90b8)}});
        draw::roundedRect(cr, c + side * w * 0.24 - s * 0.04, y - s * 0.08, s * 0.08, s * 0.18, s * 0.04);
        cairo_fill(cr);
    }
}

void paintSliderTrack(Image& img) {
    cairo_t* cr = img.cr();
    double w = img.width(), h = img.height(), m = 4;
    // A radius of half the height makes a pill. At 32 pixels high the margin of 4 and the radius
    // of 12 end at 16, exactly the slice border, so the round caps keep their shape when the track
    // is stretched.
    draw::roundedRect(cr, m, m, w - 2 * m, h - 2 * m, (h - 2 * m) / 2);
    draw::linear(cr, 0, m, 0, h - m, {{0, hex(0x06051a, 0.9f)}, {1, hex(0x1a1650, 0.9f)}});
    cairo_fill(cr);
    draw::roundedRect(cr, m + 0.5, m + 0.5, w - 2 * m - 1, h - 2 * m - 1, (h - 2 * m) / 2);
    cairo_set_line_width(cr, 1.5);
    draw::linear(cr, 0, m, 0, h - m, {{0, hex(0x000000, 0.5f)}, {1, hex(0x9a8cff, 0.5f)}});
    cairo_stroke(cr);
}

void paintSliderFill(Image& img) {
    cairo_t* cr = img.cr();
    // The margin is 3 pixels larger than the track's, so the track stays visible around the fill.
    // Margin 7 plus radius 9 again gives the 16 pixel border.
    double w = img.width(), h = img.height(), m = 7;
    draw::roundedRect(cr, m, m, w - 2 * m, h - 2 * m, (h - 2 * m) / 2);
    draw::linear(cr, 0, m, 0, h - m, {{0, hex(0xffc06a)}, {1, hex(0xff5a8a)}});
    cairo_fill(cr);
    draw::roundedRect(cr, m + 3, m + 2, w - 2 * m - 6, (h - 2 * m) * 0.42, (h - 2 * m) * 0.21);
    draw::source(cr, hex(0xffffff, 0.35f));
    cairo_fill(cr);
}

void paintSliderHandle(Image& img) {
    // The knob fills 70 percent of the half width, and the rest is left for the shadow. Its
    // coloured ring is drawn on the same layer as the disc.
    double c = img.width() / 2.0, R = c * 0.7;
    Image shape(img.width(), img.height());
    cairo_t* sc = shape.cr();
    draw::radialFocus(sc, c - R * 0.35, c - R * 0.45, c, c, R,
                      {{0, hex(0xffffff)}, {0.6, hex(0xf0eefc)}, {1, hex(0xb8b4d8)}});
    draw::circle(sc, c, c, R);
    cairo_fill(sc);
    cairo_set_line_width(sc, 4);
    draw::linear(sc, 0, c - R, 0, c + R, {{0, hex(0xffb25a)}, {1, hex(0xff5a8a)}});
    draw::circle(sc, c, c, R * 0.52);
    cairo_stroke(sc);
    draw::shadow(img, shape, 0, 3, 6, kShadow);
    img.paint(shape);
}

// The transition cover: an opaque deep-indigo screen with a soft violet glow
// and a few stars, so a scene change feels like passing through space.
void paintCover(Image& img) {
    Noise n(1501);
    float W = static_cast<float>(img.width()), H = static_cast<float>(img.height());
    img.shade([=](float x, float y) {
        // Scaling v by H / W measures both axes in image widths, so the glow is round and not
        // stretched. On 1280 by 720 a corner lies at about 0.57, just short of the 0.6 where the
        // darkest colour is reached.
        float u = x / W - 0.5f, v = (y / H - 0.5f) * H / W;
        float d = std::sqrt(u * u + v * v) / 0.6f;
        return mix(hex(0x2a1a6e), hex(0x05061c), smoothstep(0.0f, 1.0f, d));
    });
    // The clouds have an alpha of at most 0.22 and are laid over the gradient, so the cover stays
    // opaque. Being smooth, they can be shaded at a quarter of the size.
    space::shadeCoarse(img, 4, false, [=](float x, float y) {
        float u = x / W * 3, v = y / W * 3;
        float cl = smoothstep(0.0f, 0.7f, n.fbm(u, v, 0.5f, 5));
        return mix(hex(0x6a3ab8), hex(0xc04a9a), cl).withAlpha(cl * 0.22f);
    });
    // Values are given in the order of the struct's fields. The null density selects the built-in
    // clumping.
    space::StarField f{220, 0.6f, 1.8f, 0.3f, 0.9f, 0.2f, 0.02f, 1502, nullptr};
    space::paintStars(img, f);
}

// The logo: MOONWAKE in rounded bold lettering, lit warm from above, with a
// violet glow and a moon on an orbit around the word.
void paintTitle(Image& img) {
    cairo_t* cr = img.cr();
    double w = img.width(), h = img.height();
    const char* word = "MOONWAKE";
    Image text(img.width(), img.height());
    cairo_t* tc = text.cr();
    // Sized so the word takes 78% of the width, leaving room for glow and orbit.
    useFont(tc, comfortaaBold(), 100);
    cairo_text_extents_t e;
    cairo_text_extents(tc, word, &e);
    // The first measurement at size 100 gives the ratio. On a 1200 pixel image the target is 936,
    // so a word measuring 600 would be set at size 156.
    useFont(tc, comfortaaBold(), 100 * w * 0.78 / e.width);
    // The main context needs the same font, because the highlight near the end traces the word
    // there.
    useFont(cr, comfortaaBold(), 100 * w * 0.78 / e.width);
    // Measured again at the final size, since glyph metrics need not scale exactly.
    cairo_text_extents(tc, word, &e);
    // Text is placed by its origin on the baseline, not by the corner of its ink. Subtracting the
    // bearings centres the visible letters.
    double tx = w / 2 - e.width / 2 - e.x_bearing, ty = h / 2 - e.height / 2 - e.y_bearing;
    double top = h / 2 - e.height / 2, bottom = h / 2 + e.height / 2;
    cairo_move_to(tc, tx, ty);
    cairo_text_path(tc, word);
    draw::linear(tc, 0, top, 0, bottom,
                 {{0, hex(0xfff8e0)}, {0.45, hex(0xffd07a)}, {0.75, hex(0xff8a7a)}, {1, hex(0xff5aa0)}});
    cairo_fill(tc);

    // Orbit behind the word.
    double cx = w / 2, cy = h / 2 + 6, rx = e.width * 0.58, ry = h * 0.4;
    // The unit circle is scaled into an ellipse, and the matrix is restored before stroking. The
    // path survives the restore, while the line keeps an even width of 3 pixels instead of being
    // stretched with the ellipse.
    auto orbit = [&](double a0, double a1, double alpha) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, -0.08);
        cairo_scale(cr, rx, ry);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, a0, a1);
        cairo_restore(cr);
        cairo_set_line_width(cr, 3);
        draw::source(cr, hex(0xc8b8ff, static_cast<float>(alpha)));
        cairo_stroke(cr);
    };
    Image glowLayer(img.width(), img.height());
    glowLayer.paint(text);
    draw::shadow(img, glowLayer, 0, 0, 40, hex(0x8a4aff, 0.8f));
    // With y pointing down, angles from pi to 2 pi form the upper arc. It is drawn before the word
    // so that the letters cover it; the lower arc comes after them.
    orbit(M_PI * 1.05, M_PI * 1.95, 0.55);
    // Extruded depth: the word in a darker tone, a few pixels lower.
    Image depth(img.width(), img.height());
    // The letters serve as a stencil here: their shape is kept, and one flat colour replaces the
    // gradient.
    depth.paintMask(text, 0, 0, hex(0x6a1a6a));
    draw::shadow(img, text, 0, 10, 8, hex(0x0a0320, 0.7f));
    // Six copies, each one pixel apart, fill the whole depth without gaps. The bright word then
    // goes on top at no offset.
    for (int k = 6; k >= 1; --k) img.paint(depth, 0, k);
    img.paint(text);
    // Thin inner highlight along the letters' upper edges.
    cairo_move_to(cr, tx, ty);
    cairo_text_path(cr, word);
    cairo_set_line_width(cr, 2);
    // The white fades out by mid-height, so the lower halves of the letters get no visible
    // outline.
    draw::linear(cr, 0, top, 0, bottom, {{0, hex(0xffffff, 0.8f)}, {0.5, hex(0xffffff, 0.0f)}});
    cairo_stroke(cr);
    // Front of the orbit, and the moon riding on it.
    orbit(M_PI * 0.05, M_PI * 0.95, 0.8);
    // The angle must lie within the front arc, from 0.05 pi to 0.95 pi, for the moon to sit on the
    // brighter line.
    double ma = M_PI * 0.36;
    // Repeats by hand the scaling and rotation that orbit applies through the matrix. If the tilt
    // of -0.08 or either radius changes there, it must change here too, or the moon leaves its
    // track.
    double mx = cx + rx * std::cos(ma) * std::cos(-0.08) - ry * std::sin(ma) * std::sin(-0.08);
    double my = cy + rx * std::cos(ma) * std::sin(-0.08) + ry * std::sin(ma) * std::cos(-0.08);
    draw::glow(cr, mx, my, 30, hex(0xd8e6ff, 0.8f));
    draw::radialFocus(cr, mx - 5, my - 5, mx, my, 13, {{0, hex(0xffffff)}, {0.6, hex(0xc8cce0)}, {1, hex(0x6a6e90)}});
    draw::circle(cr, mx, my, 12);
    cairo_fill(cr);
}

// Background of a daily-reward tile: light and nearly neutral, because the
// calendar tints it to show whether the day is claimable.
void paintTile(Image& img) {
    cairo_t* cr = img.cr();
    // Margin 8 plus radius 22 makes 30, inside the tile's slice border of 32, so its corners are
    // not stretched.
    double w = img.width(), h = img.height(), m = 8, r = 22;
    Image body(img.width(), img.height());
    cairo_t* bc = body.cr();
    draw::roundedRect(bc, m, m, w - 2 * m, h - 2 * m, r);
    draw::linear(bc, 0, m, 0, h - m, {{0, hex(0xffffff)}, {1, hex(0xd6d8ea)}});
    cairo_fill(bc);
    draw::shadow(img, body, 0, 3, 6, hex(0x07031a, 0.5f));
    img.paint(body);
    draw::roundedRect(cr, m + 4, m + 3, w - 2 * m - 8, 26, r - 4);
    draw::linear(cr, 0, m, 0, m + 29, {{0, hex(0xffffff, 0.7f)}, {1, hex(0xffffff, 0.0f)}});
    cairo_fill(cr);
}

// The "NEW BEST!" badge of the level-completed screen: gold lettering on a
// ribbon.
// A pink ribbon with a word on it: "NEW BEST!" on the level-completed
// screen, "NEW SKINS!" over the menu when the shop has skins to try.
void paintRibbon(Image& img, const char* word) {
    cairo_t* cr = img.cr();
    double w = img.width(), h = img.height();
    Image ribbon(img.width(), img.height());
    cairo_t* rc = ribbon.cr();
    // The notch cuts both ends inwards by 18 pixels at half height, giving the ribbon its forked
    // tails.
    double top = h * 0.2, bottom = h * 0.8, notch = 18;
    cairo_move_to(rc, 10, top);
    cairo_line_to(rc, w - 10, top);
    cairo_line_to(rc, w - 10 - notch, h / 2);
    cairo_line_to(rc, w - 10, bottom);
    cairo_line_to(rc, 10, bottom);
    cairo_line_to(rc, 10 + notch, h / 2);
    cairo_close_path(rc);
    draw::linear(rc, 0, top, 0, bottom, {{0, hex(0xff7a9a)}, {1, hex(0xc0306a)}});
    cairo_fill(rc);
    draw::shadow(img, ribbon, 0, 3, 6, hex(0x07031a, 0.55f));
    img.paint(ribbon);
    Image text(img.width(), img.height());
    cairo_t* tc = text.cr();
    // The lettering is sized by the image height alone and is not fitted to the width. A longer
    // word needs a wider image, which is why the two ribbons are registered at 320 and 400 pixels.
    useFont(tc, comfortaaBold(), h * 0.36);
    cairo_text_extents_t e;
    cairo_text_extents(tc, word, &e);
    // Centred on the ink box, with the bearings removed as in the logo.
    cairo_move_to(tc, w / 2 - e.width / 2 - e.x_bearing, h / 2 - e.height / 2 - e.y_bearing);
    cairo_text_path(tc, word);
    draw::linear(tc, 0, h / 2 - e.height / 2, 0, h / 2 + e.height / 2, {{0, hex(0xfffbe0)}, {1, hex(0xffc24a)}});
    cairo_fill(tc);
    draw::shadow(img, text, 0, 2, 2, hex(0x5a0a2a, 0.7f));
    img.paint(text);
    (void)cr;
}

}  // namespace

// Registers each interface picture with its name, size and painter. Slice borders are set through
// the reference that add returns. Some of these references are read again after further calls to
// add, so the catalog must keep them valid as it grows.
void addUiArt(Catalog& c) {
    Asset& button = c.add("ui/button", 192, 96, [](Image& img) {
        paintButton(img, {hex(0xffb85e), hex(0xff5a8a), hex(0xb02a62), 1.0f, 0});
    });
    button.border = {40, 44, 40, 36};
    Asset& pressed = c.add("ui/button_pressed", 192, 96, [](Image& img) {
        // Same lip colour as the normal button, with a darker face, half the gloss and a press of
        // 4, so swapping the two pictures looks like a push.
        paintButton(img, {hex(0xf0984a), hex(0xe0457a), hex(0xb02a62), 0.5f, 4});
    });
    // All button states share one border, so they stretch alike and a state change does not move
    // the corners.
    pressed.border = button.border;
    Asset& disabled = c.add("ui/button_disabled", 192, 96, [](Image& img) {
        paintButton(img, {hex(0x8c8aaa), hex(0x5e5c7e), hex(0x3a3858), 0.35f, 0});
    });
    disabled.border = button.border;
    Asset& panel = c.add("ui/panel", 256, 256, [](Image& img) {
        paintPanel(img, hex(0x2c2674, 0.95f), hex(0x1a1652, 0.95f), hex(0x9a8cff, 0.65f));
    });
    panel.border = {64, 64, 64, 64};
    Asset& dark = c.add("ui/panel_dark", 256, 256, [](Image& img) {
        paintPanel(img, hex(0x151336, 0.96f), hex(0x0b0a22, 0.96f), hex(0x5a52b0, 0.55f));
    });
    dark.border = panel.border;

    using Glyph = void (*)(cairo_t*, double, double, double);
    // Plain function pointers suffice because the glyphs share one signature and carry no state.
    const std::pair<const char*, Glyph> white[] = {
        {"ui/icon_pause", glyph::pause}, {"ui/icon_play", glyph::play},     {"ui/icon_retry", glyph::retry},
        {"ui/icon_menu", glyph::menu},   {"ui/icon_next", glyph::next},     {"ui/icon_shop", glyph::bag},
        {"ui/icon_settings", glyph::gear}, {"ui/icon_close", glyph::cross}, {"ui/icon_video", glyph::camera},
        {"ui/icon_volume", glyph::speaker}, {"ui/icon_check", glyph::check}, {"ui/icon_back", glyph::back},
    };
    for (const auto& [name, g] : white) {
        // Copied to an ordinary variable because C++17 does not let a lambda capture a structured
        // binding directly.
        Glyph fn = g;
        c.add(name, 96, 96, [fn](Image& img) { paintWhiteIcon(img, fn); });
    }
    c.add("ui/icon_shield", 96, 96, paintShieldIcon);
    c.add("ui/icon_rocket", 96, 96, paintRocketIcon);
    c.add("ui/icon_ep", 96, 96, paintCoin);
    c.add("ui/icon_star_full", 96, 96, paintStarFull);
    c.add("ui/icon_star_empty", 96, 96, paintStarEmpty);
    c.add("ui/icon_lock", 96, 96, paintLockIcon);
    c.add("ui/icon_gift", 96, 96, paintGift);
    c.add("ui/icon_calendar", 96, 96, paintCalendar);
    Asset& track = c.add("ui/slider_track", 256, 32, paintSliderTrack);
    // Just the left and right ends are fixed, since the slider stretches sideways.
    track.border = {16, 0, 16, 0};
    Asset& fill = c.add("ui/slider_fill", 256, 32, paintSliderFill);
    fill.border = {16, 0, 16, 0};
    c.add("ui/slider_handle", 64, 64, paintSliderHandle);
    Asset& tile = c.add("ui/tile", 128, 128, paintTile);
    tile.border = {32, 32, 32, 32};
    // The painter takes a word as well as the image, so a small lambda supplies it for each
    // ribbon.
    c.add("ui/new_best", 320, 96, [](Image& img) { paintRibbon(img, "NEW BEST!"); });
    c.add("ui/new_skins", 400, 96, [](Image& img) { paintRibbon(img, "NEW SKINS!"); });
    // The boosters large, for their offers in the shop.
    c.add("shop/shield", 256, 256, paintShieldIcon);
    // Uses the same painter as the small icon, at 256 pixels, so a change to the drawing shows in
    // both places.
    c.add("shop/rocket", 256, 256, paintRocketIcon);
    c.add("ui/cover", 1280, 720, paintCover);
    c.add("ui/title", 1200, 320, paintTitle);
}

}  // namespace artgen
