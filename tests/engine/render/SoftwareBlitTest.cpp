/*
 * Compares the software blitter with slow, plain per-pixel formulas and demands equal results down
 * to the last bit. Each test fills a canvas with random opaque pixels, keeps a copy, runs blit or
 * fill, then works out what each pixel should be from the copy and the source. The loops cover the
 * whole canvas, so a stray write outside the drawn area fails too. The random generators have
 * fixed seeds, which makes a failure repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/render/SoftwareBlit.h"

using namespace engine::soft;

namespace {

// The plain formulas the blitter must reproduce exactly.
std::uint32_t mul255(std::uint32_t v, std::uint32_t m) { return (v * m + 127) / 255; }

// Source over destination, for premultiplied pixels with alpha in the top byte. With source alpha
// 128, a channel of 128 over 255 gives 128 + mul255(255, 127) = 255. As long as no colour exceeds
// its alpha, a sum stays within 255 and cannot carry into the next channel.
std::uint32_t referenceOver(std::uint32_t s, std::uint32_t d) {
    std::uint32_t inv = 255 - (s >> 24), out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        std::uint32_t sc = (s >> sh) & 0xff, dc = (d >> sh) & 0xff;
        out |= (sc + mul255(dc, inv)) << sh;
    }
    return out;
}

// The tint comes as r, g, b, a bytes while the pixel has blue in its lowest byte, hence t[2]
// first. Its colours are multiplied by its own alpha to keep the result premultiplied: {255, 128,
// 0, 200} gives the factors 0, 100, 200, 200. A white tint leaves a pixel unchanged.
std::uint32_t referenceTint(std::uint32_t s, const std::uint8_t t[4]) {
    const std::uint32_t f[4] = {mul255(t[2], t[3]), mul255(t[1], t[3]), mul255(t[0], t[3]), t[3]};
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= mul255((s >> (8 * c)) & 0xff, f[c]) << (8 * c);
    return out;
}

struct Canvas {
    int w, h;
    std::vector<std::uint32_t> px;
    Canvas(int w_, int h_, std::mt19937& rng) : w(w_), h(h_), px(static_cast<std::size_t>(w_) * h_) {
        for (auto& p : px) p = rng() | 0xff000000u;  // an opaque, noisy background
    }
    // The target points into this canvas's pixels, so the canvas must outlive it. Rows are w
    // pixels apart and the clip starts as the whole canvas.
    Target target() { return {px.data(), w, w, h, 0, 0, w, h}; }
};

// Premultiplied pixels with a mix of clear, opaque and partial alpha.
std::vector<std::uint32_t> sourcePixels(int n, std::mt19937& rng) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(n) * 4);
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = static_cast<std::uint8_t>(rng());
        // Roughly a third each of clear, opaque and random alpha, so neighbouring pixels often
        // need different treatment.
        int kind = static_cast<int>(rng() % 3);
        rgba[i * 4 + 3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(rng());
    }
    std::vector<std::uint32_t> out(static_cast<std::size_t>(n));
    premultiply(rgba.data(), out.data(), n);
    return out;
}

}  // namespace

TEST(SoftwareBlit, AxisAlignedCopiesMatchTheBlendFormulaExactly) {
    std::mt19937 rng(3);
    const std::uint8_t tints[][4] = {{255, 255, 255, 255}, {255, 128, 0, 200}, {40, 90, 250, 77}};
    // Widths 1 to 9 leave each possible remainder for a row worked through in groups of 2, 4 or 8
    // pixels.
    for (int srcW = 1; srcW <= 9; ++srcW) {
        for (const auto& tint : tints) {
            SCOPED_TRACE("width " + std::to_string(srcW));
            Canvas canvas(32, 8, rng);
            // Taken before the blit, because blending needs the old pixel and the blit overwrites
            // it.
            std::vector<std::uint32_t> before = canvas.px;
            auto src = sourcePixels(srcW * 3, rng);
            Source s{src.data(), srcW, 3, 0, 0, srcW, 3};
            Quad q{2, 1, static_cast<float>(srcW), 3};  // one target pixel per source pixel
            blit(canvas.target(), s, q, tint);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 32; ++x) {
                    std::uint32_t expected = before[y * 32 + x];
                    if (x >= 2 && x < 2 + srcW && y >= 1 && y < 4)
                        expected = referenceOver(referenceTint(src[(y - 1) * srcW + x - 2], tint), expected);
                    ASSERT_EQ(canvas.px[y * 32 + x], expected) << "at " << x << "," << y;
                }
        }
    }
}

// Scaled, mirrored and partial copies sample the nearest source pixel, with
// clear margins and a clear row as round sprites have: pixel for pixel what
// plain nearest sampling and the blend formula give.
TEST(SoftwareBlit, ScaledMirroredAndPartialCopiesSampleTheNearestPixel) {
    std::mt19937 rng(11);
    const int W = 12, H = 9;
    auto src = sourcePixels(W * H, rng);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The clear margin grows away from the middle row: none at y 4, four pixels on each
            // side at y 0. Row 1 is cleared completely, so a row with nothing to draw is met as
            // well.
            const int margin = std::abs(y - H / 2);  // a diamond-ish outline
            if (x < margin || x >= W - margin || y == 1) src[y * W + x] = 0;
        }

    // In the quads, the three zeros before the flip flags are the rotation and its centre.
    struct Case {
        const char* name;
        Quad q;
        int sx, sy, sw, sh;  // source rectangle
    };
    const Case cases[] = {
        {"shrunk", {3.3f, 2.6f, 8.2f, 6.1f}, 0, 0, W, H},
        {"grown", {1.7f, 0.4f, 29.0f, 21.5f}, 0, 0, W, H},
        {"grown and mirrored", {1.2f, 0.9f, 27.5f, 20.0f, 0, 0, 0, true, false}, 0, 0, W, H},
        {"mirrored both ways", {5.5f, 3.5f, 14.0f, 11.0f, 0, 0, 0, true, true}, 0, 0, W, H},
        {"part of the image", {2.0f, 2.0f, 20.0f, 15.0f}, 3, 2, 7, 6},
        {"part, mirrored", {2.5f, 1.5f, 18.0f, 17.0f, 0, 0, 0, true, false}, 2, 1, 8, 7},
    };
    const std::uint8_t tints[][4] = {{255, 255, 255, 255}, {200, 255, 90, 230}};
    for (const Case& c : cases) {
        for (const auto& tint : tints) {
            SCOPED_TRACE(std::string(c.name) + (tint[3] == 255 ? "" : ", tinted"));
            Canvas canvas(40, 30, rng);
            std::vector<std::uint32_t> before = canvas.px;
            Source s{src.data(), W, H, c.sx, c.sy, c.sw, c.sh};
            blit(canvas.target(), s, c.q, tint);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    std::uint32_t expected = before[y * 40 + x];
                    const float cx = x + 0.5f, cy = y + 0.5f;
                    // A pixel is drawn when its centre lies in the quad, left and top edges
                    // included, right and bottom not. A quad from 2 to 22 therefore covers pixels
                    // 2 to 21.
                    if (cx >= c.q.x && cx < c.q.x + c.q.w && cy >= c.q.y && cy < c.q.y + c.q.h) {
                        // For "part of the image" pixel 10 gives (10.5 - 2) * 0.35 = 2.975, so u
                        // is 2 and the source column 3 + 2 = 5. The ratio is formed first and then
                        // multiplied: another order may round differently and pick a neighbour.
                        // The clamp catches a result rounded up to the full width.
                        int u = std::clamp(static_cast<int>((cx - c.q.x) * (float(c.sw) / c.q.w)),
                                           0, c.sw - 1);
                        int v = std::clamp(static_cast<int>((cy - c.q.y) * (float(c.sh) / c.q.h)),
                                           0, c.sh - 1);
                        // Mirrors within the source rectangle, not the whole image: with a width
                        // of 8 starting at column 2, u 0 becomes 7 and reads column 9.
                        if (c.q.flipX) u = c.sw - 1 - u;
                        if (c.q.flipY) v = c.sh - 1 - v;
                        const std::uint32_t p = src[(c.sy + v) * W + c.sx + u];
                        expected = referenceOver(referenceTint(p, tint), expected);
                    }
                    ASSERT_EQ(canvas.px[y * 40 + x], expected) << "at " << x << "," << y;
                }
        }
    }
}

TEST(SoftwareBlit, RotatedCopiesSampleWhereThePixelCentreFalls) {
    std::mt19937 rng(5);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    auto src = sourcePixels(7 * 5, rng);
    Source s{src.data(), 7, 5, 0, 0, 7, 5};
    for (float angle : {17.0f, 90.0f, 135.0f, -60.0f}) {
        SCOPED_TRACE(angle);
        Canvas canvas(64, 64, rng);
        std::vector<std::uint32_t> before = canvas.px;
        Quad q{20, 24, 21, 15, angle, 10.5f, 7.5f};  // 3x scale, about the centre
        blit(canvas.target(), s, q, white);
        const float rad = angle * 3.14159265f / 180, c = std::cos(rad), sn = std::sin(rad);
        int checked = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Works backwards from the target: the offset from the quad's centre (20 + 10.5,
                // 24 + 7.5) is turned back by the angle, then shifted and divided by 3 to give a
                // source position. At 90 degrees pixel (30, 34) has dx 0 and dy 3, which gives u
                // 4.5 and v 2.5, so source column 4, row 2.
                float dx = x + 0.5f - 30.5f, dy = y + 0.5f - 31.5f;
                float u = (dx * c + dy * sn + 10.5f) / 3, v = (-dx * sn + dy * c + 7.5f) / 3;
                // Skip centres within a rounding error of the edge.
                bool edge = std::fabs(u) < 1e-3f || std::fabs(v) < 1e-3f ||
                            std::fabs(u - 7) < 1e-3f || std::fabs(v - 5) < 1e-3f;
                // At such a centre the test's own rounding could decide inside or outside
                // differently from the blitter.
                if (edge) continue;
                std::uint32_t expected = before[y * 64 + x];
                if (u >= 0 && v >= 0 && u < 7 && v < 5)
                    expected = referenceOver(src[static_cast<int>(v) * 7 + static_cast<int>(u)], expected);
                ASSERT_EQ(canvas.px[y * 64 + x], expected) << "at " << x << "," << y;
                ++checked;
            }
        // Of the 4096 pixels fewer than 96 may be skipped, so the edge rule cannot quietly empty
        // the test.
        EXPECT_GT(checked, 4000);
    }
}

TEST(SoftwareBlit, ClipAndFillStayInside) {
    std::mt19937 rng(9);
    Canvas canvas(16, 16, rng);
    std::vector<std::uint32_t> before = canvas.px;
    Target t = canvas.target();
    // The clip's end values are exclusive: x 4..8 and y 4..6 leave 4 x 2 = 8 pixels. The fill
    // starts at negative coordinates and runs past the canvas, so the clip alone limits it.
    t.clipX0 = 4;
    t.clipY0 = 4;
    t.clipX1 = 8;
    t.clipY1 = 6;
    fill(t, -10, -10, 100, 100, 0xff102030u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The fill colour is opaque, so inside the clip it replaces the old pixel exactly;
            // elsewhere the noise must be untouched.
            bool inside = x >= 4 && x < 8 && y >= 4 && y < 6;
            EXPECT_EQ(canvas.px[y * 16 + x], inside ? 0xff102030u : before[y * 16 + x]);
        }
}
