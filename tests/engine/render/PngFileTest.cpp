#include "engine/render/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <fstream>

#include "engine/render/PixelFile.h"
#include "engine/render/Texture.h"
#include "tests/support/TempFolder.h"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

class PngFiles : public ::testing::Test {
protected:
    testsupport::TempFolder folder{"moonwake-png-test"};
    const fs::path& dir = folder.path();
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

// One kind of PNG file: how it is laid out and what its pixels are.
struct Kind {
    const char* name;
    int colour;           // PNG_COLOR_TYPE_*
    int depth;            // bits per channel (or per palette index)
    int transparent = 0;  // palette: 1 = one clear entry, 2 = entries partly clear
    bool interlaced = false;
};

// Writes an 11 x 7 picture of `k` with libpng itself, channel values made
// from the position so that every pixel differs.
void writeKind(const std::string& file, const Kind& k) {
    const int w = 11, h = 7;
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    png_init_io(p, f);
    png_set_IHDR(p, info, w, h, k.depth, k.colour,
                 k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (k.colour == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        for (int i = 0; i < 16; ++i)
            palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 9),
                          static_cast<png_byte>(i * 5)};
        png_set_PLTE(p, info, palette, 16);
        png_byte alpha[16];
        for (int i = 0; i < 16; ++i) alpha[i] = k.transparent == 1 ? (i == 3 ? 0 : 255) : i * 17;
        if (k.transparent) png_set_tRNS(p, info, alpha, 16, nullptr);
    }
    png_write_info(p, info);
    const int channels = k.colour == PNG_COLOR_TYPE_RGBA         ? 4
                         : k.colour == PNG_COLOR_TYPE_RGB        ? 3
                         : k.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
    const int bytesPerSample = k.depth == 16 ? 2 : 1;
    std::vector<std::vector<png_byte>> rows(h);
    std::vector<png_bytep> rowPointers(h);
    const int maxValue = (1 << k.depth) - 1;
    for (int y = 0; y < h; ++y) {
        std::vector<int> samples;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                int v = (x * 37 + y * 101 + c * 53) % (maxValue + 1);
                if (k.colour == PNG_COLOR_TYPE_PALETTE) v %= 16;
                samples.push_back(v);
            }
        auto& row = rows[y];
        if (k.depth < 8) {
            row.assign((w * k.depth + 7) / 8, 0);
            for (int x = 0; x < w; ++x)
                row[x * k.depth / 8] |=
                    static_cast<png_byte>(samples[x] << (8 - k.depth - (x * k.depth) % 8));
        } else {
            for (int v : samples) {
                if (bytesPerSample == 2) row.push_back(static_cast<png_byte>(v >> 8));
                row.push_back(static_cast<png_byte>(v));
            }
        }
        rowPointers[y] = row.data();
    }
    png_write_image(p, rowPointers.data());
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    std::fclose(f);
}

// What SDL_image made of the same file, as straight RGBA.
std::vector<std::uint8_t> decodedBySdlImage(const std::string& file) {
    SDL_Surface* s = IMG_Load(file.c_str());
    EXPECT_NE(s, nullptr) << IMG_GetError();
    if (!s) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    std::vector<std::uint8_t> out;
    for (int y = 0; y < rgba->h; ++y) {
        auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        out.insert(out.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    return out;
}

// The game read its pictures with SDL_image before; every kind of PNG must
// come out the same, pixel for pixel.
TEST_F(PngFiles, EveryKindDecodesAsSdlImageDecodedIt) {
    const Kind kinds[] = {
        {"rgba8", PNG_COLOR_TYPE_RGBA, 8},
        {"rgba8 interlaced", PNG_COLOR_TYPE_RGBA, 8, 0, true},
        {"rgba16", PNG_COLOR_TYPE_RGBA, 16},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8},
        {"grey2", PNG_COLOR_TYPE_GRAY, 2},
        {"grey alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"palette4", PNG_COLOR_TYPE_PALETTE, 4},
        {"palette8", PNG_COLOR_TYPE_PALETTE, 8},
        {"palette8 one clear entry", PNG_COLOR_TYPE_PALETTE, 8, 1},
        {"palette8 partly clear", PNG_COLOR_TYPE_PALETTE, 8, 2},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string file = path("kind.png");
        writeKind(file, k);
        std::vector<std::uint8_t> ours;
        int w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(engine::png::read(file, ours, w, h, error)) << error;
        EXPECT_EQ(w, 11);
        EXPECT_EQ(h, 7);
        EXPECT_EQ(ours, decodedBySdlImage(file));
    }
}

TEST_F(PngFiles, ATextureKnowsItsSizeAtOnceAndItsPixelsWhenAsked) {
    const Kind k{"rgba8", PNG_COLOR_TYPE_RGBA, 8};
    writeKind(path("a.png"), k);
    writeKind(path("b.png"), k);
    std::string error;
    auto a = engine::Texture::load(path("a.png"), error);
    auto b = engine::Texture::load(path("b.png"), error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(a->width(), 11);
    EXPECT_EQ(a->height(), 7);
    engine::Texture::decodePending();
    fs::remove(path("a.png"));  // read already: the file is no longer needed
    EXPECT_EQ(a->pixels(), decodedBySdlImage(path("b.png")));
    EXPECT_EQ(b->pixels(), a->pixels());
}

// Windowed runs read each picture on a background thread as soon as the
// scene names it, for as long as the game holds decoding ahead on. Once it
// lets go, pictures wait for a frame that draws them again: a headless game
// or a test later in the same process reads nothing behind its back (the
// damaged files below would otherwise be reported from another thread, at
// any moment).
TEST_F(PngFiles, DecodingAheadReadsThePixelsWithoutBeingAskedWhileItIsOn) {
    writeKind(path("ahead.png"), {"rgba8", PNG_COLOR_TYPE_RGBA, 8});
    writeKind(path("later.png"), {"rgba8", PNG_COLOR_TYPE_RGBA, 8});
    const auto expected = decodedBySdlImage(path("ahead.png"));
    std::string error;
    std::shared_ptr<engine::Texture> t;
    {
        engine::Texture::DecodingAhead on;
        EXPECT_TRUE(engine::Texture::decodingAhead());
        t = engine::Texture::load(path("ahead.png"), error);
        ASSERT_TRUE(t) << error;
        for (int i = 0; i < 1000 && !t->decoded(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(t->decoded());
    }
    EXPECT_FALSE(engine::Texture::decodingAhead()) << "the switch outlived its holder";
    fs::remove(path("ahead.png"));
    EXPECT_EQ(t->pixels(), expected);

    auto later = engine::Texture::load(path("later.png"), error);
    ASSERT_TRUE(later) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(later->decoded()) << "read by a thread nobody asked for";
    engine::Texture::decodePending();
    EXPECT_TRUE(later->decoded());
}

TEST_F(PngFiles, BadFilesAreReportedWithTheirName) {
    std::string error;
    EXPECT_FALSE(engine::Texture::load(path("missing.png"), error));
    EXPECT_NE(error.find(path("missing.png") + ": cannot read image"), std::string::npos) << error;

    std::ofstream(path("text.png")) << "not a picture at all";
    EXPECT_FALSE(engine::Texture::load(path("text.png"), error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;

    // A good header over damaged pixels: found when the pixels are read,
    // which leaves the texture clear rather than stopping the game.
    writeKind(path("cut.png"), {"rgb8", PNG_COLOR_TYPE_RGB, 8});
    std::string bytes;
    {
        std::ifstream in(path("cut.png"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(path("cut.png"), std::ios::binary) << bytes.substr(0, 60);
    auto t = engine::Texture::load(path("cut.png"), error);
    ASSERT_TRUE(t) << error;
    testing::internal::CaptureStderr();
    const auto& px = t->pixels();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(px.size(), 11u * 7 * 4);
    EXPECT_EQ(std::count(px.begin(), px.end(), 0), static_cast<long>(px.size()));
    EXPECT_NE(said.find(path("cut.png") + ": cannot read image"), std::string::npos) << said;
}

TEST_F(PngFiles, WrittenPicturesReadBackTheSame) {
    std::vector<std::uint8_t> rgba(5 * 3 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
    std::string error;
    ASSERT_TRUE(engine::png::write(path("shot.png"), rgba.data(), 5, 3, error)) << error;
    EXPECT_EQ(decodedBySdlImage(path("shot.png")), rgba);
    EXPECT_FALSE(engine::png::write(path("no/such/dir/shot.png"), rgba.data(), 5, 3, error));
    EXPECT_NE(error.find("no/such/dir/shot.png"), std::string::npos) << error;
}

// The art tool packs each picture beside its PNG for a fast start; the
// packed copy must hold exactly the PNG's pixels, or the game would look
// different from its art.
TEST(PackedPictures, EveryGeneratedPictureIsPackedWithThePngsPixels) {
    const fs::path art = fs::path(MOONWAKE_GENERATED_DIR) / "art";
    std::ifstream in(art / "manifest.json");
    const auto manifest = nlohmann::json::parse(in);
    int checked = 0;
    for (const auto& e : manifest["images"]) {
        const std::string png = (art / e["file"].get<std::string>()).string();
        SCOPED_TRACE(png);
        const std::string packed = engine::pixels::freshPackedFor(png);
        ASSERT_FALSE(packed.empty()) << "no packed copy, or an older one";
        std::vector<std::uint8_t> a, b;
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        std::string error;
        ASSERT_TRUE(engine::png::read(png, a, w1, h1, error)) << error;
        ASSERT_TRUE(engine::pixels::read(packed, b, w2, h2, error)) << error;
        EXPECT_EQ(w1, w2);
        EXPECT_EQ(h1, h2);
        EXPECT_TRUE(a == b);
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

TEST_F(PngFiles, APackedCopyIsUsedOnlyWhileItIsNotOlderThanThePng) {
    writeKind(path("rock.png"), {"rgb8", PNG_COLOR_TYPE_RGB, 8});
    const auto fromPng = decodedBySdlImage(path("rock.png"));
    std::vector<std::uint8_t> other(fromPng.size(), 77);
    std::string error;
    ASSERT_TRUE(engine::pixels::write(path("rock.rgba.zst"), other.data(), 11, 7, error)) << error;
    auto t = engine::Texture::load(path("rock.png"), error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->pixels(), other) << "the packed copy is read, not the PNG";

    // The PNG edited afterwards: its own pixels count again.
    fs::last_write_time(path("rock.png"),
                        fs::last_write_time(path("rock.rgba.zst")) + std::chrono::seconds(5));
    t = engine::Texture::load(path("rock.png"), error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->pixels(), fromPng);

    // A damaged packed copy is reported by its name and leaves the picture clear.
    fs::last_write_time(path("rock.rgba.zst"),
                        fs::last_write_time(path("rock.png")) + std::chrono::seconds(5));
    std::string bytes;
    {
        std::ifstream f(path("rock.rgba.zst"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    std::ofstream(path("rock.rgba.zst"), std::ios::binary | std::ios::trunc) << bytes.substr(0, 20);
    fs::last_write_time(path("rock.rgba.zst"),
                        fs::last_write_time(path("rock.png")) + std::chrono::seconds(5));
    t = engine::Texture::load(path("rock.png"), error);
    ASSERT_TRUE(t) << error;
    testing::internal::CaptureStderr();
    const auto& px = t->pixels();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(px.begin(), px.end(), 0), static_cast<long>(px.size()));
    EXPECT_NE(said.find(path("rock.rgba.zst") + ": cannot read image"), std::string::npos) << said;
}

}  // namespace
