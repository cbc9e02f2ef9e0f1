/*
 * Loads sprites from PNG files and the JSON sidecars beside them, and checks the rect, scale,
 * pivot, border, named parts and grid frames that come out, or the error text when the input can't
 * be used. The file cases write their own images and sidecars to a temporary folder first, then
 * load by path, where "#name" after the path picks one sprite of an atlas. One case goes through
 * the asset registry instead, whose roots are shared state and have to be put back. The soft dot
 * case needs no files.
 */
#include "engine/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Texture.h"
#include "engine/render/registerRender.h"
#include "engine/scene/Assets.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using engine::ImageRect;
using engine::Sprite;

namespace {

// A scratch content folder with PNGs and their sidecars.
class SpriteFiles : public ::testing::Test {
protected:
    // A folder of each case's own: ctest runs the cases side by side.
    testsupport::TempFolder folder{"moonwake-sprite-test"};
    // Must stay below folder: members are initialised in the order they are declared, and this one
    // reads folder.path().
    const fs::path& dir = folder.path();
    // Makes the "ships" subfolder up front, since neither png() nor text() creates folders for a
    // name such as "ships/player".
    void SetUp() override { fs::create_directories(dir / "ships"); }

    // w x h pixels; pixel (x, y) has red = x and green = y.
    std::string png(const std::string& name, int w, int h) {
        // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any machine, which
        // the byte writes below count on.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        auto* p = static_cast<std::uint8_t*>(s->pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Steps down by pitch, not w * 4, because SDL may pad the rows.
                std::uint8_t* q = p + y * s->pitch + x * 4;
                // The cast wraps past 255; the images made here are at most 128 pixels wide, so
                // each column keeps its own red value.
                q[0] = static_cast<std::uint8_t>(x);
                q[1] = static_cast<std::uint8_t>(y);
                q[2] = 7;
                q[3] = 255;
            }
        std::string file = (dir / (name + ".png")).string();
        // EXPECT and not ASSERT: ASSERT returns without a value, which can't compile in a function
        // that returns a string.
        EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        return file;
    }
    void text(const std::string& name, const std::string& body) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before a
        // load reads it. An existing file of that name is replaced.
        std::ofstream(dir / name) << body;
    }
};

}  // namespace

TEST_F(SpriteFiles, PlainImageIsOneCentredSpriteAtOneHundredPixelsPerUnit) {
    std::string file = png("rock", 50, 20);
    std::string error;
    auto s = Sprite::load(file, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->rect, (ImageRect{0, 0, 50, 20}));
    // With no sidecar the scale is 100 pixels per unit: 50 / 100 = 0.5 wide and 20 / 100 = 0.2
    // high.
    EXPECT_FLOAT_EQ(s->worldSize().x, 0.5f);
    EXPECT_FLOAT_EQ(s->worldSize().y, 0.2f);
    EXPECT_EQ(s->pivot, (engine::Vec2{0.5f, 0.5f}));
    ASSERT_EQ(s->texture->pixels().size(), 50u * 20 * 4);
    // Pixel (3, 2) keeps its colour: rows run top to bottom.
    const auto& px = s->texture->pixels();
    // Row 2, column 3 is pixel 103, so its red is byte 412 and its green byte 413.
    EXPECT_EQ(px[(2 * 50 + 3) * 4 + 0], 3);
    EXPECT_EQ(px[(2 * 50 + 3) * 4 + 1], 2);
}

TEST_F(SpriteFiles, SidecarSetsScalePivotAndBorder) {
    std::string file = png("panel", 64, 32);
    text("panel.json",
         R"({"pixelsPerUnit": 32, "pivot": [0, 1], "border": [4, 5, 6, 7], "smooth": false})");
    std::string error;
    auto s = Sprite::load(file, error);
    ASSERT_TRUE(s) << error;
    // 64 pixels at 32 per unit give 2 units; the default of 100 would give 0.64.
    EXPECT_FLOAT_EQ(s->worldSize().x, 2.0f);
    EXPECT_EQ(s->pivot, (engine::Vec2{0, 1}));
    EXPECT_EQ(s->border, (engine::Border{4, 5, 6, 7}));
    EXPECT_FALSE(s->texture->smooth);
}

TEST_F(SpriteFiles, AtlasSubSpritesShareOneTexture) {
    std::string file = png("ships/player", 128, 64);
    // This sidecar ends in ".sprite.json" where the panel's ended in plain ".json"; the loader has
    // to find both.
    text("ships/player.sprite.json", R"({
        "pixelsPerUnit": 64,
        "sprites": { "nose": { "rect": [10, 20, 30, 40], "pivot": [0.5, 0] } },
        "grid": { "width": 32, "height": 32, "count": 6, "prefix": "frame" } })");
    std::string error;
    auto nose = Sprite::load(file + "#nose", error);
    ASSERT_TRUE(nose) << error;
    EXPECT_EQ(nose->rect, (ImageRect{10, 20, 30, 40}));
    EXPECT_EQ(nose->pivot, (engine::Vec2{0.5f, 0}));
    EXPECT_FLOAT_EQ(nose->pixelsPerUnit, 64);

    struct Cell { const char* name; ImageRect rect; };
    // The image is 128 wide, so a row holds 128 / 32 = 4 cells. frame3 ends the first row at x 96;
    // frame5 is row 1, column 1, at (32, 32).
    const Cell cells[] = {{"frame0", {0, 0, 32, 32}}, {"frame3", {96, 0, 32, 32}},
                          {"frame5", {32, 32, 32, 32}}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        auto s = Sprite::load(file + "#" + c.name, error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->rect, c.rect);
        // Compares the pointers, not the pixels: a second copy of the same image would fail.
        EXPECT_EQ(s->texture, nose->texture);
    }
}

TEST_F(SpriteFiles, BadFilesSayWhatIsWrong) {
    std::string file = png("ships/bad", 16, 16);
    struct Case { const char* what; std::string sidecar, path, mentions; };
    // Each mentions text must turn up in the error. The rect case reaches 8 + 16 = 24 in a
    // 16-pixel image, and a count of 2 allows only frame0 and frame1. 1e39 fits a double but not a
    // float, while 1e400 fits neither.
    const Case cases[] = {
        {"missing image", "", (dir / "none.png").string(), "none.png"},
        {"broken JSON", "{ nope", file, "bad.json"},
        {"pivot not a pair", R"({"pivot": 3})", file, "pivot"},
        {"zero pixels per unit", R"({"pixelsPerUnit": 0})", file, "pixelsPerUnit"},
        {"unknown sub-sprite", R"({"sprites": {}})", file + "#wing", "wing"},
        {"rect outside the image", R"({"sprites": {"w": {"rect": [8, 8, 16, 16]}}})", file + "#w",
         "outside"},
        {"grid index past count", R"({"grid": {"width": 8, "height": 8, "count": 2}})",
         file + "#frame2", "frame2"},
        // Once exceptions out of the loader: a frame number past int, and
        // grid sizes of the wrong type.
        {"frame number past int", R"({"grid": {"width": 8, "height": 8}})",
         file + "#frame99999999999999999999", "no sprite \"frame99999999999999999999\""},
        {"grid width not a number", R"({"grid": {"width": "8", "height": 8}})", file + "#frame0",
         "bad.json: error: \"grid\": \"width\" must be a whole number, got \"8\""},
        {"pixels per unit past float", R"({"pixelsPerUnit": 1e39})", file, "pixelsPerUnit"},
        {"a rect past int", R"({"sprites": {"w": {"rect": [0, 0, 1e12, 4]}}})", file + "#w", "rect"},
        {"number past double", R"({"pixelsPerUnit": 1e400})", file, "number overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites the sidecar of the case before; the image stays the same throughout.
        if (!c.sidecar.empty()) text("ships/bad.json", c.sidecar);
        // A fresh string for each case, so text left from an earlier failure can't satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(Sprite::load(c.path, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST_F(SpriteFiles, SceneAssetPathsResolveThroughRegisteredLoader) {
    png("ships/hull", 10, 10);
    text("ships/hull.sprite.json", R"({"sprites": {"fin": {"rect": [2, 3, 4, 5]}}})");
    engine::registerRender();
    engine::Assets& assets = engine::Assets::instance();
    // The asset registry is shared by the whole program: put its roots back.
    const std::vector<std::string> saved = assets.roots();
    assets.addRoot(dir.string());
    // Works from a destructor so that the roots return even when an ASSERT leaves the test early.
    // Clearing the cache as well keeps sprites from the temporary folder out of later tests. It is
    // declared after saved, so it is destroyed first and its reference still holds.
    struct Restore {
        engine::Assets& a;
        const std::vector<std::string>& roots;
        ~Restore() {
            a.clearRoots();
            for (auto& r : roots) a.addRoot(r);
            a.clearCache();
        }
    } restore{assets, saved};
    std::string error;
    auto data = assets.load("sprite", "ships/hull", error);
    ASSERT_TRUE(data) << error;
    // The cast is not checked at run time; it relies on the "sprite" type name having picked the
    // loader that makes a Sprite.
    EXPECT_EQ(static_cast<Sprite*>(data.get())->rect.w, 10);
    EXPECT_FALSE(assets.load("sprite", "ships/nothing", error));
    // A scene names an atlas's sub-sprite as "file#name", without the extension.
    auto fin = assets.load("sprite", "ships/hull#fin", error);
    ASSERT_TRUE(fin) << error;
    EXPECT_EQ(static_cast<Sprite*>(fin.get())->rect, (ImageRect{2, 3, 4, 5}));
    EXPECT_FALSE(assets.load("sprite", "ships/hull#wing", error));
    EXPECT_NE(error.find("wing"), std::string::npos) << error;
}

TEST(Sprite, SoftDotFadesFromCentreToRim) {
    auto dot = Sprite::softDot();
    ASSERT_TRUE(dot);
    // A second call gives the same object, not a new dot.
    EXPECT_EQ(dot, Sprite::softDot());
    EXPECT_FLOAT_EQ(dot->worldSize().x, 1.0f);
    const auto& px = dot->texture->pixels();
    // Reads the alpha byte, the fourth of each pixel, in rows of 64 pixels.
    auto alpha = [&](int x, int y) { return px[(y * 64 + x) * 4 + 3]; };
    // The middle of 64 columns falls between 31 and 32, so this pixel is only next to the centre;
    // hence a bound and not exactly 255.
    EXPECT_GT(alpha(32, 32), 250);
    EXPECT_GT(alpha(32, 32), alpha(48, 32));
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(63, 32), 0);
}
