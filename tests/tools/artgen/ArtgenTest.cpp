// Checks the art the build painted (MOONWAKE_GENERATED_DIR/art) and that the
// tool paints the same bytes every run.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tools/artgen/PngFile.h"

namespace fs = std::filesystem;

namespace {

// Holds the PNG files and JSON sidecars under one folder to the manifest that lies beside them,
// then runs the painting tool itself. The fixture loads the manifest once, and its tests walk the
// image or skin entries, opening the files these name. Optional keys steer the checks: "tiles"
// moves a picture from the corner test to the seam test, and "border" demands a sidecar. The last
// two tests use no manifest: they start the tool through the shell and judge its exit status and
// output files. The art must be painted before the fixture tests start.
const fs::path kArt = fs::path(MOONWAKE_GENERATED_DIR) / "art";

using artgen_test::Png;
inline Png readPng(const fs::path& path) { return artgen_test::readPng(path.string()); }

// Parses with exceptions off, so a missing or malformed file gives a discarded value whose
// is_object() is false; callers test that before they use the result.
nlohmann::json readJson(const fs::path& p) {
    std::ifstream f(p);
    return nlohmann::json::parse(f, nullptr, false);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so it differs from any counterpart that has content.
std::string readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Pictures that cover the whole screen and so are painted without alpha.
const std::set<std::string> kOpaque = {"bg/space_far", "bg/space_far_2", "bg/space_far_3", "bg/space_far_4", "bg/space_far_5", "bg/space_far_6", "bg/space_far_7", "menu/galaxy_bg", "ui/cover", "level/fade"};

// The manifest is static, so it is parsed once for the suite and shared by its tests, which must
// leave it unchanged. A failed assertion in SetUp keeps the test's body from running on a value
// that is no object.
class GeneratedArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { manifest = readJson(kArt / "manifest.json"); }
    static nlohmann::json manifest;
    void SetUp() override {
        ASSERT_TRUE(manifest.is_object()) << "no readable manifest in " << kArt;
    }
};
nlohmann::json GeneratedArt::manifest;

}  // namespace

TEST_F(GeneratedArt, ManifestListsEveryPictureTheScenesName) {
    std::set<std::string> names;
    for (const auto& e : manifest["images"]) names.insert(e["name"].get<std::string>());
    std::vector<std::string> wanted = {
        "moon/moon", "moon/shield", "planet/gravity_ring", "obstacle/spikes", "obstacle/wall_block",
        "obstacle/laser_post", "hazard/fireball", "hazard/launcher", "hazard/missile", "hazard/missile_spawner",
        "hazard/explosion_ring", "level/star", "level/finish", "level/teleport_in", "level/teleport_out",
        "level/border", "level/fade", "level/pointer", "booster/rocket", "booster/crosshair", "bg/space_far",
        "bg/stars_far", "bg/stars_mid", "bg/stars_near", "fx/dot", "fx/spark", "fx/smoke", "fx/star_particle",
        "fx/ring", "menu/planet_locked", "menu/planet_open", "menu/planet_completed", "menu/planet_selected",
        "menu/galaxy_bg", "ui/button", "ui/button_pressed", "ui/button_disabled", "ui/panel", "ui/panel_dark",
        "ui/icon_pause", "ui/icon_play", "ui/icon_retry", "ui/icon_menu", "ui/icon_next", "ui/icon_shop",
        "ui/icon_settings", "ui/icon_close", "ui/icon_video", "ui/icon_shield", "ui/icon_rocket", "ui/icon_ep",
        "ui/icon_star_full", "ui/icon_star_empty", "ui/icon_lock", "ui/icon_gift", "ui/icon_calendar",
        "ui/slider_track", "ui/slider_fill", "ui/slider_handle", "ui/cover", "ui/title"};
    // Appends prefix0 up to prefix(count - 1): a count of 3 for "bg/nebula_" adds nebula_0,
    // nebula_1 and nebula_2.
    auto numbered = [&](const std::string& prefix, int count) {
        for (int i = 0; i < count; ++i) wanted.push_back(prefix + std::to_string(i));
    };
    numbered("player/skin_", 20);
    numbered("planet/planet_", 10);
    numbered("obstacle/asteroid_", 6);
    numbered("bg/nebula_", 3);
    numbered("menu/sector_", 7);
    // One-way check: the manifest may list further pictures, and each missing name is reported by
    // itself because EXPECT carries on.
    for (const auto& n : wanted) EXPECT_TRUE(names.count(n)) << n;
}

TEST_F(GeneratedArt, EveryFileMatchesItsManifestEntry) {
    for (const auto& e : manifest["images"]) {
        std::string name = e["name"];
        SCOPED_TRACE(name);
        EXPECT_EQ(e["file"], name + ".png");
        EXPECT_EQ(e["pixelsPerUnit"], 100);
        Png png = readPng(kArt / e["file"].get<std::string>());
        // Stops the whole test at the first picture without a size, since comparing its dimensions
        // would say nothing more.
        ASSERT_GT(png.width, 0) << "unreadable PNG";
        EXPECT_EQ(png.width, e["width"].get<int>());
        EXPECT_EQ(png.height, e["height"].get<int>());
        // Works both ways: a picture in kOpaque must have no alpha channel, and one outside it
        // must have one, so a new full-screen picture also needs its name there.
        EXPECT_EQ(png.hasAlpha, kOpaque.count(name) == 0);
    }
}

// A sprite's surroundings must be see-through: an opaque corner means a
// rectangle would show around it in the game.
TEST_F(GeneratedArt, SpritesHaveClearCornersAndVisibleContent) {
    for (const auto& e : manifest["images"]) {
        std::string name = e["name"];
        if (kOpaque.count(name) || e.contains("tiles")) continue;
        SCOPED_TRACE(name);
        Png png = readPng(kArt / e["file"].get<std::string>());
        ASSERT_GT(png.width, 0);
        int w = png.width - 1, h = png.height - 1;
        // An alpha of up to 2 out of 255 still counts as clear.
        for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}}) EXPECT_LE(png.at(x, y)[3], 2) << x << "," << y;
        int visible = 0;
        // Alpha is the fourth byte of each pixel, hence indices 3, 7, 11 and so on; a pixel counts
        // when it is more than about half opaque.
        for (size_t i = 3; i < png.rgba.size(); i += 4) visible += png.rgba[i] > 128;
        EXPECT_GT(visible, 0) << "nothing drawn";
    }
}

// The last column must flow into the first as smoothly as any two
// neighbouring columns do, or the repeating layers show a seam.
TEST_F(GeneratedArt, TilingLayersHaveNoSeam) {
    int checked = 0;
    for (const auto& e : manifest["images"]) {
        if (!e.contains("tiles")) continue;
        std::string name = e["name"];
        SCOPED_TRACE(name);
        Png png = readPng(kArt / e["file"].get<std::string>());
        ASSERT_GT(png.width, 0);
        // Mean difference per row between two columns, summed over the four channels. Colour is
        // weighted by alpha so that the hidden colour of clear pixels does not count: red 200 at
        // alpha 51 weighs 40, and against a fully clear pixel that row adds 40 for red and 51 for
        // alpha.
        auto columnGap = [&](int a, int b) {
            double sum = 0;
            for (int y = 0; y < png.height; ++y)
                for (int c = 0; c < 4; ++c) {
                    double pa = png.at(a, y)[c] * (c < 3 ? png.at(a, y)[3] / 255.0 : 1.0);
                    double pb = png.at(b, y)[c] * (c < 3 ? png.at(b, y)[3] / 255.0 : 1.0);
                    sum += std::fabs(pa - pb);
                }
            return sum / png.height;
        };
        double inside = 0;
        // The yardstick is the average gap of eight neighbouring pairs from the middle; at width
        // 1024 these run from 512/513 to 519/520.
        for (int x = 1; x < 9; ++x) inside += columnGap(png.width / 2 + x - 1, png.width / 2 + x) / 8;
        // The added 1.0 leaves room where the middle is flat and the yardstick is 0; a yardstick
        // of 4 allows a gap of 11.
        EXPECT_LE(columnGap(png.width - 1, 0), inside * 2.5 + 1.0);
        ++checked;
    }
    // Without a minimum, a manifest that marks no picture as tiling would pass with nothing
    // compared.
    EXPECT_GE(checked, 5);
}

TEST_F(GeneratedArt, SlicedPicturesCarrySidecarsWithTheirBorder) {
    int sliced = 0;
    for (const auto& e : manifest["images"]) {
        std::string name = e["name"];
        fs::path side = kArt / (name + ".json");
        if (!e.contains("border")) {
            EXPECT_FALSE(fs::exists(side)) << name << " has a sidecar with nothing in it";
            continue;
        }
        SCOPED_TRACE(name);
        ++sliced;
        nlohmann::json j = readJson(side);
        ASSERT_TRUE(j.is_object());
        EXPECT_EQ(j["border"], e["border"]);
        EXPECT_EQ(j["pixelsPerUnit"], 100);
        auto b = e["border"].get<std::vector<int>>();
        ASSERT_EQ(b.size(), 4u);
        // The order is left, bottom, right, top. Borders of 32 and 32 fail on a width of 64 but
        // pass on a height of 64, as only the width must keep a middle.
        EXPECT_LT(b[0] + b[2], e["width"].get<int>());   // left + right leave a middle
        EXPECT_LE(b[1] + b[3], e["height"].get<int>());  // bottom + top
    }
    EXPECT_TRUE(fs::exists(kArt / "ui/button.json"));
    EXPECT_GE(sliced, 5);
}

TEST_F(GeneratedArt, TwentySkinsEachWithATint) {
    const auto& skins = manifest["skins"];
    ASSERT_EQ(skins.size(), 20u);
    std::set<std::string> sprites, titles;
    for (size_t i = 0; i < skins.size(); ++i) {
        const auto& s = skins[i];
        // Position in the list and skinIndex must agree, and the sprite name follows from the same
        // number.
        EXPECT_EQ(s["skinIndex"], static_cast<int>(i));
        EXPECT_EQ(s["sprite"], "player/skin_" + std::to_string(i));
        sprites.insert(s["sprite"]);
        titles.insert(s["title"]);
        auto tint = s["effectTint"].get<std::vector<double>>();
        ASSERT_EQ(tint.size(), 4u);
        for (double v : tint) {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
        }
    }
    // Sets drop duplicates, so a size of 20 proves that no two skins share a sprite or a title.
    EXPECT_EQ(sprites.size(), 20u);
    EXPECT_EQ(titles.size(), 20u);
}

// Fixed seeds and order-independent workers: two runs with different worker
// counts write identical files.
TEST(Artgen, RunsAreByteIdentical) {
    const testsupport::TempFolder folder("artgen-repeat-test");
    const fs::path& base = folder.path();
    std::vector<std::string> runs = {(base / "a").string(), (base / "b").string()};
    const char* jobs[] = {"1", "3"};
    for (size_t i = 0; i < runs.size(); ++i) {
        // The quotes keep paths with spaces whole; only standard output is dropped, so the tool's
        // error messages still show.
        std::string cmd = std::string("\"") + ARTGEN_BINARY + "\" --only fx --jobs " + jobs[i] + " --out \"" +
                          runs[i] + "\" > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(runs[0])) {
        if (!entry.is_regular_file()) continue;
        // The path relative to the first run's folder finds the counterpart: a/x.png is compared
        // with b/x.png.
        fs::path rel = fs::relative(entry.path(), runs[0]);
        EXPECT_EQ(readBytes(entry.path()), readBytes(fs::path(runs[1]) / rel)) << rel;
        ++files;
    }
    EXPECT_GE(files, 5);
}

// Tries an unknown option, then no options at all; error output is discarded because both calls
// are meant to fail.
TEST(Artgen, RejectsBadArguments) {
    std::string cmd = std::string("\"") + ARTGEN_BINARY + "\" --bogus 2> /dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    cmd = std::string("\"") + ARTGEN_BINARY + "\" 2> /dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}
