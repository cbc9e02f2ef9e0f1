#include "tests/support/TempFolder.h"
#include "tools/artgen/Image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/artgen/PngFile.h"

using artgen::Image;
using artgen::Rgba;

namespace {

using artgen_test::Png;
using artgen_test::readPng;

class ImageFile : public ::testing::Test {
protected:
    // A folder of each case's own: ctest runs the cases in parallel.
    testsupport::TempFolder folder{"artgen-image-test"};
    const std::filesystem::path& dir = folder.path();
    Png roundTrip(const Image& img) {
        std::string path = (dir / "out.png").string(), err;
        EXPECT_TRUE(img.writePng(path, err)) << err;
        return readPng(path);
    }
};

}  // namespace

// cairo keeps premultiplied colour; the file must hold straight colour, or
// half-transparent pixels come out dark in the game.
TEST_F(ImageFile, WritesStraightAlpha) {
    Image img(8, 8);
    cairo_set_source_rgba(img.cr(), 1.0, 0.5, 0.0, 0.5);
    cairo_rectangle(img.cr(), 2, 2, 2, 2);
    cairo_fill(img.cr());
    Png png = roundTrip(img);
    ASSERT_EQ(png.width, 8);
    ASSERT_TRUE(png.hasAlpha);
    const uint8_t* p = png.at(2, 2);
    EXPECT_NEAR(p[0], 255, 2);
    EXPECT_NEAR(p[1], 128, 3);
    EXPECT_NEAR(p[2], 0, 2);
    EXPECT_NEAR(p[3], 128, 1);
}

// Transparent pixels beside a shape carry its colour, so linear filtering at
// the edge blends toward the shape's colour and not toward black.
TEST_F(ImageFile, BleedsColourIntoNearbyTransparentPixels) {
    Image img(16, 4);
    cairo_set_source_rgba(img.cr(), 0.2, 0.4, 1.0, 1.0);
    cairo_rectangle(img.cr(), 0, 0, 2, 4);
    cairo_fill(img.cr());
    Png png = roundTrip(img);
    const uint8_t* near = png.at(3, 1);
    EXPECT_EQ(near[3], 0);
    EXPECT_NEAR(near[0], 51, 2);
    EXPECT_NEAR(near[2], 255, 2);
    const uint8_t* far = png.at(15, 1);
    EXPECT_EQ(far[3], 0);
    EXPECT_EQ(far[2], 0);  // bleeding stops after a few pixels
}

TEST_F(ImageFile, OpaquePicturesAreWrittenWithoutAlpha) {
    Image img(4, 4);
    cairo_set_source_rgb(img.cr(), 0.1, 0.1, 0.3);
    cairo_paint(img.cr());
    EXPECT_TRUE(img.isOpaque());
    EXPECT_FALSE(roundTrip(img).hasAlpha);
}

TEST(Image, ShadeCompositesOverAndBlurSpreads) {
    Image img(32, 32);
    img.shade([](float x, float) { return x < 16 ? Rgba{1, 0, 0, 1} : Rgba{0, 0, 0, 0}; });
    Rgba left = img.pixel(4, 4), right = img.pixel(28, 4);
    EXPECT_NEAR(left.r, 1.0f, 0.01f);
    EXPECT_NEAR(left.a, 1.0f, 0.01f);
    EXPECT_EQ(right.a, 0.0f);
    img.shade([](float, float) { return Rgba{0, 0, 1, 0.5f}; });
    Rgba mixed = img.pixel(4, 4);
    EXPECT_NEAR(mixed.r, 0.5f, 0.02f);
    EXPECT_NEAR(mixed.b, 0.5f, 0.02f);
    EXPECT_NEAR(mixed.a, 1.0f, 0.01f);
}

TEST(Image, BlurSpreadsAndKeepsTheTotal) {
    Image img(41, 41);
    cairo_set_source_rgba(img.cr(), 1, 1, 1, 1);
    cairo_rectangle(img.cr(), 16, 16, 9, 9);
    cairo_fill(img.cr());
    img.blur(8);
    float total = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x) total += img.pixel(x, y).a;
    EXPECT_NEAR(total, 81.0f, 81.0f * 0.05f);
    EXPECT_LT(img.pixel(20, 20).a, 0.95f);
    EXPECT_GT(img.pixel(12, 20).a, 0.02f);
    EXPECT_EQ(img.pixel(0, 0).a, 0.0f);
}
