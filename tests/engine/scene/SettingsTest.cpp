/*
 * Checks how settings are declared, read by dotted path and refused. The fixture declares four
 * paths with their kinds before a text is loaded, because loading checks the text against those
 * declarations. Values stay readable until another load succeeds: a refused text leaves them
 * alone, while a settings file that does not exist counts as a success and empties them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/Settings.h"

using engine::Settings;

namespace {

// A reader with the declarations of a small game: two required texts, a
// required number and an optional flag.
struct SettingsFixture : ::testing::Test {
    Settings s;
    void SetUp() override {
        s.declare("adverts.gameId", Settings::Kind::Text);
        s.declare("adverts.placements.skip", Settings::Kind::Text);
        s.declare("physics.gravity", Settings::Kind::Number);
        // The last argument makes the flag optional; the three declarations above leave it out and
        // are required.
        s.declare("debug.overlay", Settings::Kind::Bool, false);
    }
};

// The layers and extra are not declared, which must not get the text refused.
const char* kGood = R"({ "format": 1,
  "adverts": { "gameId": "1234567", "placements": { "skip": "rewardedVideo" } },
  "physics": { "gravity": 9, "layers": ["Default", "Player"] },
  "extra": 3 })";

}  // namespace

TEST_F(SettingsFixture, ReadsValuesByTheirDottedPath) {
    std::string err;
    ASSERT_TRUE(s.loadText("settings.json", kGood, err)) << err;
    EXPECT_EQ(s.text("adverts.gameId"), "1234567");
    EXPECT_EQ(s.text("adverts.placements.skip"), "rewardedVideo");
    EXPECT_EQ(s.number("physics.gravity"), 9.0);
    EXPECT_EQ(s.integer("physics.gravity"), 9);
    EXPECT_FALSE(s.flag("debug.overlay")) << "optional and absent";
    // Undeclared values are there for readers with a shape of their own.
    ASSERT_NE(s.find("physics.layers"), nullptr);
    EXPECT_EQ(s.find("physics.layers")->size(), 2u);
    EXPECT_EQ(s.integer("extra"), 3);
    // Missing paths and other types read empty.
    EXPECT_EQ(s.text("adverts.nothing"), "");
    EXPECT_EQ(s.text("physics.gravity"), "");
    // The path goes on below a text, where there is nothing to step into.
    EXPECT_EQ(s.text("adverts.gameId.deeper"), "");
    // Path steps are member names, so an array's elements can't be reached by their number.
    EXPECT_EQ(s.find("physics.layers.0"), nullptr);
    EXPECT_EQ(s.file(), "settings.json");
}

// Every problem is reported on its own line, naming the file and the path,
// and a refused file leaves the values read before.
TEST_F(SettingsFixture, RefusesAFileThatBreaksADeclarationAndKeepsWhatItHad) {
    std::string err;
    // Gives the refused texts below something to leave untouched: the gameId 1234567 and the file
    // name good.json.
    ASSERT_TRUE(s.loadText("good.json", kGood, err)) << err;
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> expected;
    };
    // Columns count from 1: the first text has 15 characters and fails at 16, just past its end,
    // and 1e400 starts at column 40. The row with -1e30 has a valid gameId of "1", so it also
    // shows that good values from a refused text are not taken over. A section of the wrong type
    // makes each required path below it missing.
    const Case cases[] = {
        {"not JSON", "{ \"format\": 1, ", {"bad.json:1:16: error: not valid JSON"}},
        {"a number past a double", R"({ "format": 1, "physics": { "gravity": 1e400 } })",
         {"bad.json:1:40: error: not valid JSON: number overflow parsing '1e400'"}},
        {"a number of no sane size", R"({ "format": 1, "adverts": { "gameId": "1", "placements": { "skip": "v" } },
              "physics": { "gravity": -1e30 } })",
         {"bad.json: error: \"physics.gravity\" must be a number from -1000000 to 1000000, got -1e+30"}},
        {"not an object", "[1, 2]", {"bad.json: error: the settings must be one JSON object"}},
        {"no format",
         R"({ "adverts": { "gameId": "1", "placements": { "skip": "v" } }, "physics": { "gravity": 1 } })",
         {"bad.json: error: needs \"format\": 1"}},
        {"missing and mistyped",
         R"({ "format": 1, "adverts": { "gameId": 1234567 }, "physics": { "gravity": "strong" },
              "debug": { "overlay": 1 } })",
         {"bad.json: error: \"adverts.gameId\" must be a text, got 1234567",
          "bad.json: error: missing \"adverts.placements.skip\"",
          "bad.json: error: \"physics.gravity\" must be a number, got \"strong\"",
          "bad.json: error: \"debug.overlay\" must be true or false, got 1",
          "bad.json: 4 errors, settings not read"}},
        {"a section that is not an object",
         R"({ "format": 1, "adverts": "none", "physics": { "gravity": 1 } })",
         {"bad.json: error: missing \"adverts.gameId\"",
          "bad.json: error: missing \"adverts.placements.skip\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text left from the previous row could otherwise satisfy this row's search.
        err.clear();
        EXPECT_FALSE(s.loadText("bad.json", c.text, err));
        for (const std::string& line : c.expected)
            EXPECT_NE(err.find(line), std::string::npos) << err;
        EXPECT_EQ(s.text("adverts.gameId"), "1234567");
        EXPECT_EQ(s.file(), "good.json");
    }
}

TEST_F(SettingsFixture, AContentFolderWithoutASettingsFileHasNoSettings) {
    std::string err;
    // Values are loaded first so that the checks below can tell emptied settings from ones that
    // were never filled.
    ASSERT_TRUE(s.loadText("good.json", kGood, err)) << err;
    // The folder does not exist, yet the load must succeed: having no settings is allowed, and the
    // earlier values and file name are dropped.
    ASSERT_TRUE(s.load(::testing::TempDir() + "/no-such-folder/settings.json", err)) << err;
    EXPECT_EQ(s.text("adverts.gameId"), "");
    EXPECT_EQ(s.file(), "");
}
