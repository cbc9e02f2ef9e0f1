// The boosters used from the HUD in a real window: the game itself under
// Xvfb, fed a script of taps and a drag, its scene tree and save read back
// afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::quote;
using testsupport::shell;

namespace {

// A content folder whose scene 3 is the tests' hazards level (the first
// level's set with a launcher, a spawner and the boosters manager), where
// the HUD shows the booster buttons.
void makeHazardsContent(const fs::path& dir) {
    fs::create_directories(dir / "scenes");
    for (const char* shared : {"templates", "animations", "settings.json"})
        fs::create_symlink(fs::path(MOONWAKE_CONTENT_DIR) / shared, dir / shared);
    const std::string scenes = std::string(MOONWAKE_CONTENT_DIR) + "/scenes/";
    std::ofstream(dir / "scenes" / "manifest.json")
        << R"({ "format": 1, "scenes": [
  { "index": 0, "name": "Intro", "file": ")" << scenes << R"(intro.json" },
  { "index": 1, "name": "Menu", "file": ")" << scenes << R"(menu.json" },
  { "index": 2, "name": "Level 1", "file": ")" << scenes << R"(level_01.json" },
  { "index": 3, "name": "Hazards", "file": ")" << MOONWAKE_TEST_DATA << R"(/../hazards/levels/HazardsLevel.json" } ] })";
}

void collect(const nlohmann::json& objects, std::set<std::string>& shields, std::set<std::string>& named) {
    for (const auto& o : objects) {
        if (o["tag"] == "Shield") shields.insert(o["path"].get<std::string>());
        named.insert(o["path"].get<std::string>());
        if (o.contains("children")) collect(o["children"], shields, named);
    }
}

}  // namespace

// Two shields and a rocket in stock. The shield button is tapped twice
// (a shield on each moon), the rocket button once (its aiming overlay), a
// drag aims and LAUNCH sends the rocket; every frame counts 1/60 s, so the
// window plays the script as a headless run would.
TEST(BoostersInAWindow, TheShieldAndTheRocketAreUsedFromTheHud) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const testsupport::TempFolder folder{"moonwake-boosters-window"};
    const fs::path& dir = folder.path();
    makeHazardsContent(dir / "content");
    const std::string bin = quote(MOONWAKE_BINARY);
    const std::string data = " --data-dir " + quote((dir / "save").string());
    ASSERT_EQ(shell(bin + " store set noms int 2" + data).status, 0);
    ASSERT_EQ(shell(bin + " store set noaobstr int 1" + data).status, 0);
    // Logical pixels of the 1920 x 1080 screen, y up: the shield and rocket
    // buttons, then LAUNCH under the aiming panel.
    std::ofstream(dir / "input.txt") << "10 tap 1520 199\n"
                                        "16 tap 1520 199\n"
                                        "24 tap 1776 199\n"
                                        "40 drag 20 960 540 1330 760\n"
                                        "70 tap 960 85\n";
    const std::string dump = (dir / "tree.json").string();
    const testsupport::Result r =
        shell("SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' " + bin + " --content " +
              quote((dir / "content").string()) + " --scene 3 --dt 0.0166667 --frames 80 --input " +
              quote((dir / "input.txt").string()) + " --dump " + quote(dump) + data);
    ASSERT_EQ(r.status, 0) << r.output;

    std::ifstream in(dump);
    const nlohmann::json tree = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    std::set<std::string> shields, named;
    collect(tree["objects"], shields, named);
    EXPECT_EQ(shields, (std::set<std::string>{"Player/Moon 1/Moon Shield", "Player/Moon 2/Moon Shield"}));
    EXPECT_TRUE(named.count("Player")) << "the level was lost";
    EXPECT_TRUE(named.count("Rocket")) << "no rocket in flight";
    EXPECT_FALSE(named.count("Rocket Aim")) << "the aiming overlay is still open";
    // The stock went down by what was used, in the save.
    for (const char* key : {"noms", "noaobstr"}) {
        const testsupport::Result got = shell(bin + " store get " + key + data, true);
        EXPECT_EQ(got.output, "0\n") << key;
    }
}
