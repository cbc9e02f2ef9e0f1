// Things that destroy the player's planet on touch: rocks, mines and barriers.
// Danger reads as hot pink and red light on dark metal throughout.

#include <cmath>
#include <string>

#include "tools/artgen/Catalog.h"
#include "tools/artgen/Draw.h"
#include "tools/artgen/Image.h"
#include "tools/artgen/Looks.h"

namespace artgen {

namespace {

const Rgba kDanger = hex(0xff3d6e);
const Rgba kDangerHot = hex(0xffb0c4);

struct Rock {
    int size;
    Rgba dark, mid, light;
    float lumps;
};

void paintAsteroid(Image& img, const Rock& rock, uint32_t seed) {
    SphereLook look = looks::rocky(seed, rock.dark, rock.mid, rock.light, 0.5f, 2.4f);
    look.outline = looks::lumpyOutline(seed + 1, rock.lumps);
    look.rim = hex(0xffd9b0);
    look.rimStrength = 0.35f;
    look.backRim = hex(0x6f7dff);
    look.backRimStrength = 0.5f;
    look.tilt = 0.7f;
    look.ambient = 0.16f;
    look.night = hex(0x221a40);
    look.spin = static_cast<float>(seed % 7);
    float r = static_cast<float>(rock.size) * 0.47f;
    paintSphere(img, rock.size / 2.0f, rock.size / 2.0f, r, look, 2);
}

// A naval-style mine: a dark metal ball with a ring of spikes and a red eye.
void paintSpikes(Image& img) {
    cairo_t* cr = img.cr();
    double c = img.width() / 2.0;
    Image spikes(img.width(), img.height());
    cairo_t* sc = spikes.cr();
    const int n = 10;
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n - M_PI / 2;
        double tipR = c * 0.94, baseR = c * 0.42, half = 0.2;
        double tx = c + tipR * std::cos(a), ty = c + tipR * std::sin(a);
        double lx = c + baseR * std::cos(a - half), ly = c + baseR * std::sin(a - half);
        double rx = c + baseR * std::cos(a + half), ry = c + baseR * std::sin(a + half);
        // Lit from the upper left: each spike's left flank is lighter.
        draw::linear(sc, lx, ly, rx, ry, {{0, hex(0xc9cbe0)}, {0.5, hex(0x7a7d96)}, {1, hex(0x2b2d40)}});
        cairo_move_to(sc, lx, ly);
        cairo_line_to(sc, tx, ty);
        cairo_line_to(sc, rx, ry);
        cairo_close_path(sc);
        cairo_fill(sc);
        draw::source(sc, kDanger.withAlpha(0.9f));
        draw::circle(sc, tx, ty, c * 0.035);
        cairo_fill(sc);
    }
    // Red halo first, so the mine sits in its own glow.
    draw::glow(cr, c, c, c, kDanger.withAlpha(0.45f));
    draw::shadow(img, spikes, 0, 0, 6, kDanger.withAlpha(0.6f));
    img.paint(spikes);
    SphereLook ball = looks::metal(611, hex(0x2c2e44), hex(0x6a6f92));
    ball.atmosphere = kDanger.withAlpha(0.0f);
    ball.rim = hex(0xffc2d0);
    ball.backRim = kDanger;
    ball.backRimStrength = 0.8f;
    paintSphere(img, static_cast<float>(c), static_cast<float>(c), static_cast<float>(c * 0.46), ball, 2);
    draw::glow(cr, c, c, c * 0.26, kDanger);
    draw::radial(cr, c, c, 0, c * 0.11, {{0, hex(0xffffff)}, {0.5, kDangerHot}, {1, kDanger}});
    draw::circle(cr, c, c, c * 0.11);
    cairo_fill(cr);
}

// A barrier segment: dark armoured rail with an energy channel down the middle.
// The middle third is the same in every column, so it can stretch or tile
// sideways; the end caps sit inside the 9-slice border.
void paintWall(Image& img) {
    cairo_t* cr = img.cr();
    double w = img.width(), h = img.height();
    Image body(img.width(), img.height());
    cairo_t* bc = body.cr();
    // Room below the rail for its shadow to fade out inside the sprite.
    double top = 6, bottom = h - 14;
    draw::roundedRect(bc, 2, top, w - 4, bottom - top, 14);
    draw::linear(bc, 0, top, 0, bottom,
                 {{0, hex(0x5a5f85)}, {0.12, hex(0x3a3d5e)}, {0.55, hex(0x232540)}, {1, hex(0x15162a)}});
    cairo_fill(bc);
    draw::shadow(img, body, 0, 3, 6, hex(0x05030f, 0.7f));
    img.paint(body);
    // Bevel highlight along the top edge.
    draw::roundedRect(cr, 3.5, top + 1.5, w - 7, bottom - top - 3, 13);
    cairo_set_line_width(cr, 1.5);
    draw::linear(cr, 0, top, 0, bottom, {{0, hex(0xaab2ff, 0.7f)}, {0.4, hex(0xaab2ff, 0.05f)}, {1, hex(0x000000, 0.3f)}});
    cairo_stroke(cr);
    // Energy channel.
    double cy = (top + bottom) / 2;
    draw::linear(cr, 0, cy - 9, 0, cy + 9,
                 {{0, kDanger.withAlpha(0)}, {0.35, kDanger.withAlpha(0.55f)}, {0.5, kDangerHot},
                  {0.65, kDanger.withAlpha(0.55f)}, {1, kDanger.withAlpha(0)}});
    cairo_rectangle(cr, 26, cy - 9, w - 52, 18);
    cairo_fill(cr);
    draw::source(cr, hex(0xffffff, 0.85f));
    cairo_rectangle(cr, 26, cy - 1, w - 52, 2);
    cairo_fill(cr);
    // End caps: emitter lights.
    for (double ex : {17.0, w - 17.0}) {
        draw::glow(cr, ex, cy, 14, kDanger.withAlpha(0.8f));
        draw::radial(cr, ex - 1.5, cy - 1.5, 0, 6, {{0, hex(0xffffff)}, {0.6, kDangerHot}, {1, kDanger}});
        draw::circle(cr, ex, cy, 6);
        cairo_fill(cr);
    }
}

// A standing emitter: metal column on a foot, with a glowing lens on top.
void paintLaserPost(Image& img) {
    cairo_t* cr = img.cr();
    double w = img.width(), h = img.height(), cx = w / 2;
    Image post(img.width(), img.height());
    cairo_t* pc = post.cr();
    auto metal = [&](double x0, double x1) {
        draw::linear(pc, x0, 0, x1, 0,
                     {{0, hex(0x8a8fb8)}, {0.3, hex(0x4a4e72)}, {0.7, hex(0x25273f)}, {1, hex(0x16172a)}});
    };
    metal(cx - 12, cx + 12);
    draw::roundedRect(pc, cx - 10, 30, 20, h - 56, 4);
    cairo_fill(pc);
    metal(cx - 24, cx + 24);
    draw::roundedRect(pc, cx - 22, h - 30, 44, 22, 7);
    cairo_fill(pc);
    metal(cx - 18, cx + 18);
    draw::roundedRect(pc, cx - 16, 14, 32, 26, 9);
    cairo_fill(pc);
    draw::shadow(img, post, 0, 3, 6, hex(0x05030f, 0.7f));
    img.paint(post);
    // Red stripes down the column.
    draw::source(cr, kDanger.withAlpha(0.85f));
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, cx - 10, 52 + i * 16, 20, 4);
        cairo_fill(cr);
    }
    draw::glow(cr, cx, 27, 28, kDanger.withAlpha(0.85f));
    draw::radial(cr, cx - 2, 25, 0, 9, {{0, hex(0xffffff)}, {0.5, kDangerHot}, {1, kDanger}});
    draw::circle(cr, cx, 27, 8);
    cairo_fill(cr);
}

}  // namespace

void addObstacleArt(Catalog& c) {
    const Rock rocks[] = {
        {112, hex(0x2e2a30), hex(0x6b6170), hex(0xa99fa8), 0.28f},
        {128, hex(0x2a2420), hex(0x6e5a48), hex(0xb39a80), 0.32f},
        {96, hex(0x222838), hex(0x54607a), hex(0x9aa6c0), 0.3f},
        {144, hex(0x30221e), hex(0x7a4a3a), hex(0xc08468), 0.26f},
        {160, hex(0x262430), hex(0x5a5468), hex(0x948ea8), 0.34f},
        {120, hex(0x1e2426), hex(0x4e5e5a), hex(0x8fa8a0), 0.3f},
    };
    for (int i = 0; i < 6; ++i) {
        Rock rock = rocks[i];
        c.add("obstacle/asteroid_" + std::to_string(i), rock.size, rock.size,
              [rock, i](Image& img) { paintAsteroid(img, rock, 700 + static_cast<uint32_t>(i) * 13); });
    }
    c.add("obstacle/spikes", 128, 128, paintSpikes);
    Asset& wall = c.add("obstacle/wall_block", 256, 64, paintWall);
    wall.border = {36, 16, 36, 16};
    c.add("obstacle/laser_post", 64, 128, paintLaserPost);
}

}  // namespace artgen
