/*
 * Checks the drawing calls of Renderer2D by the pixels they leave, using shapes placed so that a
 * wrong edge, corner or order changes a probed pixel. Single-picture tests hand a drawing function
 * to drawn(), which runs it as an overlay for one frame and returns the captured pixels. Tests
 * about change over time keep their own RenderWorld and step it repeatedly, with overlays that
 * read captured variables. The batch test compares whole frames, and the window test also reads
 * the renderer's counters.
 */
#include "engine/render/Renderer2D.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/render/RenderFixtures.h"

using namespace render_test;
using engine::Color;
using engine::FillMethod;
using engine::Rect;
using engine::Renderer2D;
using engine::Texture;

namespace {

const Rgba kWhite{255, 255, 255, 255};
const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

// The value goes into all four bytes, alpha included: 255 is opaque white, while 0 is fully clear
// and draws nothing visible.
std::shared_ptr<Texture> flat(int w, int h, std::uint8_t v = 255) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, v);
    return Texture::fromRGBA(px.data(), w, h);
}

// 30 x 30: corners red, edges green, centre blue, with 10-pixel borders.
std::shared_ptr<Texture> nineSlice() {
    std::vector<std::uint8_t> px(30 * 30 * 4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // Counts on how many axes the pixel lies in a border: (5, 5) gives 2 and is a corner,
            // (15, 5) gives 1 and is an edge, (15, 15) gives 0 and is the centre. The pattern is
            // the same from each side, so the direction of rows does not matter.
            int edges = (x < 10 || x >= 20) + (y < 10 || y >= 20);
            std::uint8_t* p = &px[(y * 30 + x) * 4];
            p[0] = edges == 2 ? 255 : 0;
            p[1] = edges == 1 ? 255 : 0;
            p[2] = edges == 0 ? 255 : 0;
            p[3] = 255;
        }
    return Texture::fromRGBA(px.data(), 30, 30);
}

// Draws one overlay over an empty black world and returns the frame.
Frame drawn(const std::function<void(Renderer2D&)>& draw,
            engine::RenderSystem::Options o = render_test::everyFrame()) {
    RenderWorld w(o);
    // The function runs during the step below, not here. Its captures need to last until drawn()
    // returns, and the returned frame holds its own copy of the pixels.
    w.rs->addOverlay(0, draw);
    w.step();
    return capture(*w.rs);
}

// One pixel to look at, in y-up frame coordinates, with the text that a failure prints.
struct Probe {
    const char* what;
    int x, y;
    Rgba expected;
};
// Uses EXPECT, so one wrong probe does not keep the others from being reported.
void expectProbes(const Frame& f, std::initializer_list<Probe> probes) {
    for (const auto& p : probes) EXPECT_EQ(f.at(p.x, p.y), p.expected) << p.what;
}

}  // namespace

// Borders keep their size while the rest stretches. In the first image the corners are 10 px and
// the centre fills 110..390 by 110..290. With scale 2 they are 20 px, so (615, 115) is still
// corner and x 625 is already edge. The last image is 10 px wide but its two corners want 20, so
// they shrink to share the space and leave no room for edges or centre.
TEST(Renderer2D, SlicedImageKeepsItsCorners) {
    auto tex = nineSlice();
    engine::Border b{10, 10, 10, 10};
    Frame f = drawn([&](Renderer2D& r) {
        r.drawSliced(*tex, {100, 100, 300, 200}, nullptr, b);
        r.drawSliced(*tex, {600, 100, 300, 200}, nullptr, b, {}, 2.0f);
        r.drawSliced(*tex, {1000, 100, 10, 10}, nullptr, b);  // smaller than its corners
    });
    expectProbes(f, {{"bottom-left corner", 105, 105, kRed},
                     {"bottom edge stretches", 250, 105, kGreen},
                     {"left edge stretches", 105, 200, kGreen},
                     {"centre", 250, 200, kBlue},
                     {"top-right corner", 395, 295, kRed},
                     {"outside", 95, 95, kBlack},
                     {"scaled corner is twice as big", 615, 115, kRed},
                     {"past the scaled corner", 625, 105, kGreen},
                     {"tiny: all corners", 1002, 102, kRed},
                     {"tiny: all corners, top-right", 1008, 108, kRed}});
}

// A quarter of 400 px is 100 px, so the first bar is lit on 0..100 and the reversed one on
// 800..900. The reversed vertical bar fills from the top, 400..600. Radial fills start at the top
// and go clockwise: a quarter is the top-right square, and three quarters leave the top-left one
// empty. Reversed, a quarter is the top-left one.
TEST(Renderer2D, FilledImageShowsItsAmount) {
    auto tex = flat(8, 8);
    Frame f = drawn([&](Renderer2D& r) {
        r.drawFilled(*tex, {0, 0, 400, 100}, nullptr, {}, FillMethod::Horizontal, 0.25f);
        r.drawFilled(*tex, {500, 0, 400, 100}, nullptr, {}, FillMethod::Horizontal, 0.25f, true);
        r.drawFilled(*tex, {0, 200, 100, 400}, nullptr, {}, FillMethod::Vertical, 0.5f, true);
        r.drawFilled(*tex, {1000, 200, 200, 200}, nullptr, {}, FillMethod::Radial360, 0.25f);
        r.drawFilled(*tex, {1300, 200, 200, 200}, nullptr, {}, FillMethod::Radial360, 0.75f);
        r.drawFilled(*tex, {1600, 200, 200, 200}, nullptr, {}, FillMethod::Radial360, 0.25f, true);
    });
    expectProbes(f, {{"horizontal: inside the quarter", 50, 50, kWhite},
                     {"horizontal: past the quarter", 150, 50, kBlack},
                     {"horizontal from the end: right quarter", 850, 50, kWhite},
                     {"horizontal from the end: left part", 550, 50, kBlack},
                     {"vertical from the top: top half", 50, 500, kWhite},
                     {"vertical from the top: bottom half", 50, 300, kBlack},
                     {"radial quarter: top-right", 1150, 350, kWhite},
                     {"radial quarter: top-left", 1050, 350, kBlack},
                     {"radial quarter: bottom-right", 1150, 250, kBlack},
                     {"radial three quarters: bottom-left", 1350, 250, kWhite},
                     {"radial three quarters: top-left", 1350, 350, kBlack},
                     {"radial counter-clockwise: top-left", 1650, 350, kWhite},
                     {"radial counter-clockwise: top-right", 1750, 350, kBlack}});
}

// A nested clip narrows the one around it: 100..150 and 0..110 leave 100..110 on both axes. So the
// red fill, though it covers the screen, touches just that corner and the white at (140, 140)
// stays. Two pops bring back the unclipped screen for the blue square.
TEST(Renderer2D, ClipsNestAndEndWithTheOverlay) {
    Frame f = drawn([&](Renderer2D& r) {
        r.pushClip({100, 100, 50, 50});
        r.fillRect({0, 0, 1920, 1080}, {1, 1, 1, 1});
        r.pushClip({0, 0, 110, 110});
        r.fillRect({0, 0, 1920, 1080}, {1, 0, 0, 1});
        r.popClip();
        r.popClip();
        r.fillRect({500, 500, 10, 10}, {0, 0, 1, 1});
        r.pushClip({0, 0, 1, 1});  // left open: the renderer drops it after the overlay
    });
    expectProbes(f, {{"inside the first clip", 140, 140, kWhite},
                     {"inside both clips", 105, 105, kRed},
                     {"outside the clip", 200, 200, kBlack},
                     {"below the clip", 120, 90, kBlack},
                     {"after popping", 505, 505, kBlue}});
}

// A rectangle wholly beside the window or the clip draws nothing (a focus
// frame round a button glided off the screen did run its rows off the end);
// one partly on it draws that part.
TEST(Renderer2D, AFillBesideTheWindowOrTheClipDrawsNothing) {
    Frame f = drawn([&](Renderer2D& r) {
        // The first four fills lie right of, left of, above and below the screen. They have no
        // probes of their own because none of their pixels is in the frame.
        r.fillRect({2000, 500, 50, 50}, {1, 1, 1, 1});
        r.fillRect({-100, 500, 50, 50}, {1, 1, 1, 1});
        r.fillRect({500, 1200, 50, 50}, {1, 1, 1, 1});
        r.fillRect({500, -100, 50, 50}, {1, 1, 1, 1});
        // Spans x 1900..1950, of which 1900..1920 is on the screen and must be drawn.
        r.fillRect({1900, 100, 50, 50}, {1, 0, 0, 1});
        r.pushClip({100, 100, 50, 50});
        // Both fills share rows with the clip (y 120..130) and miss it sideways, one on each side,
        // so the rows alone cannot rule them out. One is opaque and the other half transparent, so
        // drawing with and without blending is covered.
        r.fillRect({300, 120, 50, 10}, {1, 1, 1, 1});
        r.fillRect({20, 120, 50, 10}, {1, 1, 1, 0.5f});
        r.popClip();
    });
    expectProbes(f, {{"partly off the right edge", 1910, 120, kRed},
                     {"left of it", 1890, 120, kBlack},
                     {"right of the clip", 320, 125, kBlack},
                     {"inside the clip", 120, 125, kBlack},
                     {"left of the clip", 40, 125, kBlack}});
}

// Places a 10 px square at the logical origin and looks for it on targets of other sizes. At 3840
// x 1080 the origin moves to x 960, so 965 is white and 955 is bar. At 1920 x 2160 it moves to y
// 540. At 960 x 540 the square shrinks to 5 px, so 2 is inside and 8 outside.
TEST(Renderer2D, LogicalScreenIsLetterboxedOnTheTarget) {
    struct Case { const char* what; int w, h; int inX, inY, outX, outY; };
    const Case cases[] = {
        {"exact size", 1920, 1080, 5, 5, 15, 15},
        {"wider: bars left and right", 3840, 1080, 965, 5, 955, 5},
        {"taller: bars top and bottom", 1920, 2160, 5, 545, 5, 535},
        {"smaller, same shape", 960, 540, 2, 2, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RenderSystem::Options o = render_test::everyFrame();
        o.width = c.w;
        o.height = c.h;
        Frame f = drawn([](Renderer2D& r) { r.fillRect({0, 0, 10, 10}, {1, 1, 1, 1}); }, o);
        ASSERT_EQ(f.w, c.w);
        EXPECT_EQ(f.at(c.inX, c.inY), kWhite);
        EXPECT_EQ(f.at(c.outX, c.outY), kBlack);
    }
}

TEST(Renderer2D, TextureChangesReachTheScreen) {
    // Declared before the world, so it outlives the overlay that captures it by reference.
    auto tex = flat(4, 4, 0);
    RenderWorld w;
    w.rs->addOverlay(0, [&](Renderer2D& r) { r.drawTexture(*tex, {0, 0, 100, 100}); });
    w.step();
    EXPECT_EQ(capture(*w.rs).at(50, 50), (Rgba{0, 0, 0, 255}));
    std::vector<std::uint8_t> green(2 * 2 * 4, 0);
    // Sets green and alpha of each of the four pixels, leaving red and blue at 0.
    for (int i = 0; i < 4; ++i) green[i * 4 + 1] = green[i * 4 + 3] = 255;
    // The update changes the size from 4 x 4 to 2 x 2 as well as the pixels, after the old
    // contents have already been drawn once. The next frame must show the new ones through the
    // same texture object.
    tex->update(green.data(), 2, 2);
    w.step();
    EXPECT_EQ(capture(*w.rs).at(50, 50), kGreen);
}

namespace {

// Many overlapping, tinted, turned and mirrored sprites: enough of them that
// the batch is drawn in bands on several threads.
void scatter(Renderer2D& r, const std::shared_ptr<Texture>& tex) {
    // The fixed seed gives each call the same sequence, so two calls describe the same picture.
    std::uint32_t seed = 12345;
    auto next = [&] {
        // The multiplication wraps modulo 2^32, as unsigned arithmetic does.
        seed = seed * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, so the result is at least 0 and
        // stays below 1.
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 600; ++i) {
        Renderer2D::TextureDraw how;
        // Values in a braced list are evaluated left to right, so the numbers go to the same
        // channels with each compiler. As function arguments their order would be open.
        how.tint = {next(), next(), next(), 0.3f + 0.7f * next()};
        // About half the sprites stay upright and the rest are turned, mixing both kinds of
        // drawing in one batch.
        how.rotation = next() < 0.5f ? 0.0f : 360.0f * next();
        how.flipX = next() < 0.3f;
        float size = 20.0f + 200.0f * next();
        r.drawTexture(*tex, Rect{1900.0f * next() - 60.0f, 1060.0f * next() - 60.0f, size, size * 0.7f},
                      how);
        // Seven plain fills (i = 0, 97, up to 582) fall between the sprites. They are half
        // transparent, so a batch that moved one past an overlapping sprite would change the
        // colours.
        if (i % 97 == 0) r.fillRect({1800.0f * next(), 1000.0f * next(), 90, 40}, {1, 1, 0, 0.5f});
    }
}

TEST(Renderer2DBatch, BandsOnSeveralThreadsDrawTheSamePictureAsOneByOne) {
    std::vector<std::uint8_t> px(64 * 64 * 4);
    // The byte pattern varies alpha along with the colours, so blending depends on what is
    // underneath and on the order of drawing.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 37) % 251);
    auto tex = Texture::fromRGBA(px.data(), 64, 64);
    Frame one = drawn([&](Renderer2D& r) { scatter(r, tex); });
    Frame bands = drawn([&](Renderer2D& r) {
        r.beginBatch();
        scatter(r, tex);
        r.endBatch();
    });
    ASSERT_EQ(one.rgba.size(), bands.rgba.size());
    // Compares every byte of both frames, so even a rounding difference where two bands meet
    // fails.
    EXPECT_TRUE(one.rgba == bands.rgba);
}

}  // namespace

namespace {

std::shared_ptr<Texture> withOneClearPixel(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 255);
    // Clears the alpha of the pixel at (w / 2, h / 2). For 16 x 9 that is (8, 4), which stretched
    // over the screen covers x 960..1080 and y 480..600.
    px[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4 + 3] = 0;
    return Texture::fromRGBA(px.data(), w, h);
}

}  // namespace

// A window's frame leaves out what an opaque picture over the whole screen
// (the loading cover at a scene's start) hides: the first frame so covered
// neither draws nor uploads it, the next one uploads it without drawing it,
// and it shows as soon as the cover goes. Anything less than a whole,
// opaque cover hides nothing. SDL's dummy video driver, whose renderer
// draws in software into the same target texture a real window uses.
TEST(Renderer2DWindow, AnOpaqueCoverOverTheWholeScreenHidesWhatIsUnder) {
    // Must be set before a RenderWorld opens its window below; the 1 replaces a value already set.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const Rect whole{0, 0, 1920, 1080};
    // One cover laid over a red picture. The probe is chosen where the red would come through:
    // inside the clear pixel's area for one case, on the uncovered top row 1079 for another.
    struct Case {
        const char* what;
        std::shared_ptr<Texture> cover;
        float alpha;
        Rect where;
        bool hides;
        int probeX, probeY;  // where what is under shows when it is not hidden
    };
    const Case cases[] = {
        {"opaque, the whole screen", flat(16, 9, 255), 1.0f, whole, true, 300, 300},
        {"opaque, larger than the screen", flat(16, 9, 255), 1.0f, {-10, -10, 1940, 1100}, true,
         300, 300},
        {"faded a little", flat(16, 9, 255), 0.99f, whole, false, 300, 300},
        {"one clear pixel", withOneClearPixel(16, 9), 1.0f, whole, false, 1020, 540},
        {"opaque, short of one edge", flat(16, 9, 255), 1.0f, {0, 0, 1920, 1079}, false, 300,
         1079},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RenderSystem::Options o;
        o.mode = engine::RenderSystem::Mode::Window;
        o.width = 320;
        o.height = 180;
        o.vsync = false;
        RenderWorld w(o);
        ASSERT_TRUE(w.rs->ok()) << w.rs->error();
        // Opaque over the whole screen itself: it hides the background.
        auto under = flat(8, 8, 255);
        // The overlay captures this by reference and reads it on each step, so clearing it later
        // takes the cover away.
        bool covered = true;
        w.rs->addOverlay(0, [&](Renderer2D& r) {
            r.drawTexture(*under, whole, Color{1, 0, 0, 1});
            if (covered) r.drawTexture(*c.cover, c.where, Color{0, 0, 1, c.alpha});
        });
        w.step();
        const unsigned id = w.rs->renderer2D().rendererId();
        // When the cover hides, both the background and the red picture are skipped, which makes
        // 2. Otherwise the red picture is drawn and the background under it is the 1.
        EXPECT_EQ(w.rs->renderer2D().hiddenDraws(), c.hides ? 2 : 1);
        // Asked after the first step and before the second, because the second covered frame
        // uploads the texture and the difference would be gone.
        EXPECT_EQ(under->uploaded(id), !c.hides);
        const Rgba probe = capture(*w.rs).at(c.probeX, c.probeY);
        if (c.hides) {
            EXPECT_EQ(probe, kBlue);
        } else {
            // The exact mix is left open: at alpha 0.99 a trace of red is enough to differ from
            // pure blue.
            EXPECT_NE(probe, kBlue);
        }
        w.step();
        EXPECT_TRUE(under->uploaded(id));
        covered = false;
        w.step();
        EXPECT_EQ(w.rs->renderer2D().hiddenDraws(), 1);
        EXPECT_EQ(capture(*w.rs).at(300, 300), kRed);
    }
}
