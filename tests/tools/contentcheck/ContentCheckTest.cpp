// moonwake-check from outside, over small content folders of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::Result;

// What the check printed: its summary in `output`, its problems in `err`.
Result check(const std::string& content) {
    return testsupport::shell(
        testsupport::quote(CONTENTCHECK_BINARY) + " --content " + testsupport::quote(content),
        true);
}

}  // namespace

// A sector with no planets would read as completed in the menu; one whose
// child is no planet marker would break the sector table. Both are refused
// with the file, the object and the reason; the good sector passes.
TEST(ContentCheck, SectorsWithoutPlanetsAreRefused) {
    const std::string dir = std::string(MOONWAKE_TEST_DATA) + "/sectors";
    const Result r = check(dir);
    EXPECT_EQ(r.status, 1);
    const std::string menu = dir + "/scenes/menu.json";
    EXPECT_EQ(r.err, menu +
                         ": error: SectorManager on \"Map/Sector 1\": no planets (a sector "
                         "needs its planet markers as children; an empty one reads as "
                         "completed)\n" +
                         menu +
                         ": error: SectorManager on \"Map/Sector 2\": child \"Label\" is "
                         "not a planet (it has no PlanetInMenu)\n");
    EXPECT_NE(r.output.find("with problems"), std::string::npos) << r.output;
}

// Numbers that would reach physics far out of range (Box2D asserts on them)
// and a template whose root name is not a text: the checker refuses each,
// naming the file, the object and the field.
TEST(ContentCheck, NumbersPhysicsCannotTakeAreRefused) {
    const std::string dir = std::string(MOONWAKE_TEST_DATA) + "/numbers";
    const Result r = check(dir);
    EXPECT_EQ(r.status, 1);
    for (const std::string& line :
         {dir + "/scenes/far.json: error: object \"Rock\": \"position\"[0] must be a number from "
                "-1000000 to 1000000, got -1e+308",
          dir + "/scenes/far.json: error: object \"Giant\": \"scale\" must be a number from -1000 to "
                "1000, got 1e+20",
          dir + "/templates/Nameless.json: error: object at #: \"name\" must be a text, got 7"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_NE(r.output.find("2 files checked, 2 with problems"), std::string::npos) << r.output;
}

// A file written in any other layout than the content's one fails the check,
// naming the command that mends it; that command rewrites it so the check
// passes, keeps its values, and leaves a file already in the layout alone.
TEST(ContentCheck, FilesOutOfTheLayoutFailUntilFormatted) {
    namespace fs = std::filesystem;
    const testsupport::TempFolder folder("moonwake-layout");
    const fs::path dir = folder.path() / "content";
    fs::copy(fs::path(MOONWAKE_TEST_DATA) / "layout", dir, fs::copy_options::recursive);
    const std::string loose = (dir / "scenes/loose.json").string();
    Result r = check(dir.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, loose + ": error: not in the content layout; `moonwake-check --format " + loose +
                         "` rewrites it\n");

    const std::string manifest = (dir / "scenes/manifest.json").string();
    const auto manifestTime = fs::last_write_time(manifest);
    const std::string cmd = std::string("'") + CONTENTCHECK_BINARY + "' --format '" + loose + "' '" +
                            manifest + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(loose);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "{ \"format\": 1, \"objects\": [ { \"name\": \"Rock\", \"position\": [1, 2] } ] }\n");
    EXPECT_EQ(fs::last_write_time(manifest), manifestTime) << "a file in the layout is not rewritten";
    r = check(dir.string());
    EXPECT_EQ(r.status, 0) << r.err;
}

// A file that is not JSON is not touched by --format, and says where it broke.
TEST(ContentCheck, FormatRefusesAFileThatIsNotJson) {
    const testsupport::TempFolder folder("moonwake-broken");
    const std::string file = folder.file("broken.json");
    { std::ofstream(file) << "{ \"format\": 1,\n  \"objects\": [ }\n"; }
    const std::string cmd = std::string("'") + CONTENTCHECK_BINARY + "' --format '" + file + "' 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    std::ifstream in(file);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "{ \"format\": 1,\n  \"objects\": [ }\n");
}
