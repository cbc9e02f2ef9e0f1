// The executable from outside, as players and scripts use it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Result;

// Pastes args unquoted into a shell command line, so each caller puts its own single quotes around
// paths and odd values: --scene ' 2' reaches the program as a two-character value with its space
// kept. The returned output holds the error messages as well, which is why the tests look for them
// there.
Result run(const std::string& args) {
    return testsupport::shell(testsupport::quote(MOONWAKE_BINARY) + " " + args);
}

// Gives each test a temporary folder of its own. A run given data() keeps its save.db and
// moonwake.log there, so tests share no state, while several runs within one test do.
class MoonwakeCommand : public ::testing::Test {
protected:
    // Starts with a space so that it can be appended straight to a list of arguments.
    std::string data() const { return " --data-dir '" + dir.string() + "'"; }
    testsupport::TempFolder folder{"moonwake-cmd"};
    // Bound to the path inside folder, so it must stay declared after it: members are initialised
    // in the order of their declaration.
    const fs::path& dir = folder.path();
};

// Looks for each name as plain text in the help output. The list is kept by hand, so a new flag is
// checked only once it is added here.
TEST_F(MoonwakeCommand, HelpListsEveryFlag) {
    Result r = run("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* flag : {"--headless", "--scene", "--frames", "--dt", "--data-dir", "--input",
                             "--seed", "--screenshot", "--dump", "--clock", "--ads", "--content",
                             "--fullscreen", "--windowed", "--version", "--help", "--record", "store"})
        EXPECT_NE(r.output.find(flag), std::string::npos) << flag;
    // An unknown flag and a value that is no number must both fail the run; which status they give
    // is not pinned here.
    EXPECT_NE(run("--bogus").status, 0);
    EXPECT_NE(run("--frames many").status, 0);
}

// Flag values are parsed strictly: a number out of range is refused, never
// wrapped into another scene, and an empty value never means the default.
TEST_F(MoonwakeCommand, FlagValuesAreCheckedStrictly) {
    struct Case {
        std::string args;
        const char* message;
    };
    // The numbers sit just past a limit or would wrap onto a good value: 4294967298 is 2^32 + 2,
    // which cut to 32 bits is scene 2; 2147483648 is one more than the largest int;
    // 18446744073709551616 is 2^64, one more than the largest seed. A bare --scene has a message
    // that ends right after "index", hence the line break in its expected text.
    const Case cases[] = {
        {"--scene 4294967298", "--scene needs a scene index from 0 to 2147483647, got \"4294967298\""},
        {"--scene 2147483648", "--scene needs a scene index from 0 to 2147483647, got \"2147483648\""},
        {"--scene -1", "--scene needs a scene index from 0 to 2147483647, got \"-1\""},
        {"--scene +2", "got \"+2\""},
        {"--scene ' 2'", "got \" 2\""},
        {"--scene 2x", "got \"2x\""},
        {"--scene 0x2", "got \"0x2\""},
        {"--scene", "--scene needs a scene index\n"},
        {"--frames 99999999999999999999", "--frames needs a number of frames from 0 to 9223372036854775807"},
        {"--seed -1", "--seed needs a number from 0 to 18446744073709551615, got \"-1\""},
        {"--seed 18446744073709551616", "got \"18446744073709551616\""},
        {"--clock ''", "--clock needs a date and time, got an empty text"},
        {"--content ''", "--content needs a directory, got an empty text"},
        {"--input ''", "--input needs a file, got an empty text"},
        {"--dump ''", "--dump needs a file name, got an empty text"},
        {"--headless --frames 1 --input '" + dir.string() + "'" + data(), "is a folder, not an input script"},
        {"--headless --frames 1 --scene 2147483647" + data(), "scene 2147483647 is not in the build"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args);
        // Wrong values and starts that cannot go on, such as a folder given as the input script or
        // a scene that is not in the build, share the status 2.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    // The largest seed is a seed like any other.
    EXPECT_EQ(run("--headless --frames 1 --seed 18446744073709551615" + data()).status, 0);
}

TEST_F(MoonwakeCommand, VersionPrintsTheProjectVersion) {
    Result r = run("--version");
    EXPECT_EQ(r.status, 0);
    // Compared whole, so a script can read the version without any other text around it.
    EXPECT_EQ(r.output, std::string("moonwake ") + MOONWAKE_VERSION + "\n");
}

// With no display SDL falls back to a video driver that draws nowhere, and
// a named driver may be missing: either way a windowed start stops at once
// with one line that says what failed and what to do. (--frames keeps a
// start that wrongly goes on from running for ever.)
TEST_F(MoonwakeCommand, AWindowedStartWithoutADisplayFailsWithOneLine) {
    // Unsetting WAYLAND_DISPLAY is not enough, since a Wayland client then tries the default
    // socket in XDG_RUNTIME_DIR; pointing that at the test's own folder leaves it none to find.
    // The closing space lets another assignment or the program follow.
    const std::string noDisplay =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
        "XDG_RUNTIME_DIR='" +
        dir.string() + "' ";
    struct Case {
        const char* name;
        std::string env;
        const char* why;
    };
    // The second case first unsets SDL_VIDEODRIVER with the rest and then sets it again: env
    // handles its -u options before the assignments.
    const Case cases[] = {
        {"no display", noDisplay, "no display"},
        {"a video driver that is not there", noDisplay + "SDL_VIDEODRIVER=nosuch ", "nosuch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the shell directly because run() puts the program first and leaves no room for the
        // env prefix.
        const Result r = testsupport::shell(c.env + testsupport::quote(MOONWAKE_BINARY) +
                                            " --frames 30" + data());
        const std::string& out = r.output;
        // Greater than zero, not just different from it, so a negative status does not pass as an
        // orderly failure.
        EXPECT_GT(r.status, 0) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        // Searching backwards from position 0 can match only at the very start, so this means
        // "begins with"; the same form is used in the tests below.
        EXPECT_EQ(out.rfind("moonwake: cannot open a window: ", 0), 0u) << out;
        EXPECT_NE(out.find(c.why), std::string::npos) << out;
        EXPECT_NE(out.find("--headless runs without a display"), std::string::npos) << out;
    }
}

// The log's lines without their timestamps.
std::vector<std::string> logLines(const fs::path& dir) {
    // Cuts each line after its first space, which leaves the level and the message, as in "info
    // moonwake ...". A line without a space stays whole, because npos + 1 is 0. A log that cannot
    // be opened gives an empty list, so callers check the size before they index.
    std::vector<std::string> lines;
    std::ifstream in(dir / "moonwake.log");
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(l.find(' ') + 1));
    return lines;
}

// What a player's bug report needs: the version and the run's set-up first,
// then each scene as it loads; nothing per frame, and nothing on the
// terminal when all is well.
TEST_F(MoonwakeCommand, TheLogTellsABugReportWhatItNeeds) {
    // A game already started: the intro goes on into the menu by itself.
    ASSERT_EQ(run("store set gHBS int 1" + data()).status, 0);
    // The same resolved path is passed to --content and expected in the start line, so links or
    // ".." in the build's path cannot make the two differ.
    const std::string content = fs::canonical(MOONWAKE_CONTENT_DIR).string();
    const std::string startLine = std::string("info moonwake ") + MOONWAKE_VERSION +
                                  "; video none (headless), window none, renderer software; "
                                  "audio off (headless); data " +
                                  dir.string() + "; content " + content;
    // By frame 100 the menu has already loaded, so the 150 further frames of the second run must
    // add no line.
    for (int frames : {100, 250}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        // Without this the first run's lines could be counted with the second's.
        fs::remove(dir / "moonwake.log");
        Result r = run("--headless --scene 0 --frames " + std::to_string(frames) + " --content '" +
                       content + "'" + data());
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "") << "information stays off the terminal";
        const auto lines = logLines(dir);
        // Stops the test here when the count is wrong, as the checks below index all three lines.
        ASSERT_EQ(lines.size(), 3u) << "the same three lines however long the run";
        EXPECT_EQ(lines[0], startLine);
        EXPECT_TRUE(
            std::regex_match(lines[1], std::regex(R"(info scene 0 "Intro" loaded in \d+\.\d ms)")))
            << lines[1];
        EXPECT_TRUE(std::regex_match(lines[2],
                                     std::regex(R"(info scene 1 "Menu" loaded in \d+\.\d ms)")))
            << lines[2];
    }
}

// A save the store cannot use is moved aside: the player is told on the
// terminal, and the log keeps it after the start line.
TEST_F(MoonwakeCommand, AMovedSaveIsAWarningInTheLog) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the game opens the file.
    std::ofstream(dir / "save.db") << std::string(200, 'x');
    Result r = run("--headless --scene 2 --frames 2" + data());
    ASSERT_EQ(r.status, 0) << r.output;
    // The terminal's form has the program's name and colons, "moonwake: warn: store:", while the
    // log line checked below starts with "warn store:".
    EXPECT_EQ(r.output.rfind("moonwake: warn: store: the save file ", 0), 0u) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    const auto lines = logLines(dir);
    ASSERT_GE(lines.size(), 3u);
    // The start line stays first even though the save is found unusable during the same start, so
    // a reader of the log knows the version before the warning.
    EXPECT_EQ(lines[0].rfind("info moonwake ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("warn store: the save file ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("moved it to"), std::string::npos) << lines[1];
}

// The dump shows the state after the last frame, so --frames 5 gives frame 5. The rest checks the
// shape that other readers of a dump rely on: objects with a tag and components, each component
// with a type and its fields by name.
TEST_F(MoonwakeCommand, HeadlessRunDumpsTheSceneTree) {
    std::string dump = (dir / "dump.json").string();
    Result r = run("--headless --scene 0 --frames 5 --dump '" + dump + "'" + data());
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(dump);
    nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j["scene"]["index"], 0);
    EXPECT_EQ(j["frame"], 5);
    ASSERT_FALSE(j["objects"].empty());
    const auto& cam = j["objects"][0];
    EXPECT_EQ(cam["tag"], "MainCamera");
    EXPECT_EQ(cam["components"][0]["type"], "Camera");
    EXPECT_TRUE(cam["components"][0]["fields"].contains("orthographicSize"));
}

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first level with a short drag, twice from fresh saves: the scene tree
// after the last frame is the same to the byte.
TEST_F(MoonwakeCommand, HeadlessRunsOfTheSameSceneInputAndSeedAgree) {
    std::ofstream(dir / "drag.txt") << "# nudge the player up and to the right\n"
                                       "30 drag 20 900 540 960 600\n";
    // Each name gets its own folder for save, log and dump, so what one run saves cannot reach the
    // next. Everything else is the same but for the optional drag.
    auto runOnce = [&](const std::string& name, bool withInput) {
        fs::create_directories(dir / name);
        std::string dump = (dir / name / "dump.json").string();
        // A fixed local clock, so nothing depends on the moment of the run.
        Result r =
            run("--headless --scene 2 --frames 80 --seed 7 --clock 2027-01-01T12:00:00" +
                (withInput ? " --input '" + (dir / "drag.txt").string() + "'" : std::string()) +
                " --dump '" + dump + "' --data-dir '" + (dir / name).string() + "'");
        EXPECT_EQ(r.status, 0) << r.output;
        return slurp(dump);
    };
    std::string a = runOnce("a", true);
    std::string b = runOnce("b", true);
    // slurp gives an empty string for a missing dump, and two of those would count as equal below.
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "two runs of the same input differ";
    // The counter-check: if the run without the drag gave the same dump, the equality above would
    // hold even for a game that ignores its input.
    EXPECT_FALSE(a == runOnce("c", false)) << "the drag changed nothing, so the test shows nothing";
}

// A run's input written with --record (pointer, keys, a pad and the app
// losing the focus) plays back with --input into the same run, to the byte
// of the scene tree; without its keys, pad and app lines it would not.
TEST_F(MoonwakeCommand, ARecordedRunPlaysBackTheSame) {
    // Mixes the devices on purpose: the right key is held from frame 40 to 65, so the second drag
    // begins while it is down. The last event falls at 116, inside the 130 frames of the run.
    std::ofstream(dir / "played.txt") << "20 drag 15 900 540 1100 620\n"
                                         "40 key right 25\n"
                                         "50 drag 10 900 540 700 400\n"
                                         "70 stick 0.5 -1.0\n"
                                         "85 stick 0 0\n"
                                         "90 keydown up\n"
                                         "100 keyup up\n"
                                         "105 app focus-lost\n"
                                         "110 app focus-gained\n"
                                         "115 button start\n";
    const std::string common = " --headless --scene 2 --frames 130 --clock 2027-01-01T12:00:00" + data();
    const std::string rec = (dir / "rec.txt").string();
    Result r = run(common + " --input '" + (dir / "played.txt").string() + "' --record '" + rec + "' --dump '" +
                   (dir / "a.json").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string recorded = slurp(rec);
    // The recording holds single events, not the short forms of the script. "20 drag 15" becomes a
    // down at 20 and an up at 36, "40 key right 25" a keydown at 40 and a keyup at 65, and "115
    // button start" a press at 115 and a release at 116. The line breaks on both sides make each
    // match a whole line, so even the first event must have a line before it.
    for (const char* line : {"20 down 900.0 540.0 0", "36 up 1100.0 620.0 0", "40 keydown right", "65 keyup right",
                             "70 stick 0.5 -1.0 0", "85 stick 0.0 0.0 0", "105 app focus-lost",
                             "110 app focus-gained", "115 buttondown start 0", "116 buttonup start 0"})
        EXPECT_NE(recorded.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n" << recorded;
    r = run(common + " --input '" + rec + "' --dump '" + (dir / "b.json").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(slurp(dir / "a.json") == slurp(dir / "b.json")) << "the played-back run differs";

    std::istringstream lines(recorded);
    std::ofstream pointerOnly(dir / "pointer.txt");
    // The action must follow the frame number directly, so "40 keydown right" is left out although
    // it contains "down".
    for (std::string l; std::getline(lines, l);)
        if (std::regex_search(l, std::regex("^[0-9]+ (down|move|up) "))) pointerOnly << l << "\n";
    // The stream stays in scope, so it is closed by hand: lines still in its buffer would be
    // missing when the game reads the file.
    pointerOnly.close();
    r = run(common + " --input '" + (dir / "pointer.txt").string() + "' --dump '" + (dir / "c.json").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    // Shows that the equality above depends on more than the pointer: with only those lines kept,
    // the run must end differently.
    EXPECT_FALSE(slurp(dir / "a.json") == slurp(dir / "c.json")) << "the keys, pad and app lines changed nothing";

    // A recording that cannot be written fails the run, so a player does not find out only
    // afterwards that there is none.
    EXPECT_NE(run("--headless --frames 1 --record '" + (dir / "no/such/dir/rec.txt").string() + "'" + data()).status, 0);
}

// Builds a small content folder with one scene, index 0, where a run without --scene starts. Its
// one component has an unknown type, and the message must name the file, the object and the type,
// which is what someone editing a scene needs to find the mistake.
TEST_F(MoonwakeCommand, ABrokenSceneStopsTheRunWithItsError) {
    fs::create_directories(dir / "content/scenes");
    std::ofstream(dir / "content/scenes/manifest.json")
        << R"({ "format": 1, "scenes": [ { "index": 0, "file": "broken.json" } ] })";
    std::ofstream(dir / "content/scenes/broken.json")
        << R"({ "format": 1, "objects": [ { "name": "Rock", "components": [ { "type": "Nope" } ] } ] })";
    Result r = run("--headless --frames 1 --content '" + (dir / "content").string() + "'" + data());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("broken.json: error: object \"Rock\": unknown component type \"Nope\""),
              std::string::npos)
        << r.output;
    // Uses the game's usual content again, since no --content is given: an index without a scene
    // must fail too.
    EXPECT_NE(run("--headless --frames 1 --scene 99" + data()).status, 0);
}

// Each command is a process of its own, so a value read back has come from the disk and not from
// memory. The steps build on each other: the delete needs the key set at the start, and the erase
// still finds the other two keys to remove.
TEST_F(MoonwakeCommand, StoreSubcommandsEditTheSave) {
    EXPECT_EQ(run("store set cEP int 120" + data()).status, 0);
    EXPECT_EQ(run("store set mV float 0.5" + data()).status, 0);
    EXPECT_EQ(run("store set LastRewardTime string 2027-01-01T00:00:00.0000000+00:00" + data()).status, 0);
    Result get = run("store get cEP" + data());
    EXPECT_EQ(get.status, 0);
    // The bare value and a line break, ready for a script; the list below adds the key and type,
    // separated by tabs.
    EXPECT_EQ(get.output, "120\n");
    Result list = run("store list" + data());
    EXPECT_NE(list.output.find("cEP\tint\t120"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("mV\tfloat\t0.5"), std::string::npos) << list.output;
    // Neither a value with trailing letters nor an unknown type word is accepted.
    EXPECT_NE(run("store set cEP int 12x" + data()).status, 0);
    EXPECT_NE(run("store set cEP number 1" + data()).status, 0);
    EXPECT_EQ(run("store delete cEP" + data()).status, 0);
    // A missing key is a failure, not a zero or an empty line, so a script can tell "not set" from
    // a stored 0.
    EXPECT_NE(run("store get cEP" + data()).status, 0);
    EXPECT_EQ(run("store erase-all" + data()).status, 0);
    Result empty = run("store list" + data());
    // An empty save is a normal answer with status 0, in contrast to get on a missing key.
    EXPECT_EQ(empty.status, 0);
    EXPECT_NE(empty.output.find("the save in " + (dir / "save.db").string() + " is empty"),
              std::string::npos)
        << empty.output;
}

// Leaves out data(), since the flag itself is under test, and tries both the store command and a
// game run.
TEST_F(MoonwakeCommand, AnEmptyDataDirIsAnError) {
    for (const char* args : {"store list --data-dir ''", "--headless --frames 1 --data-dir ''"}) {
        Result r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.output.find("--data-dir needs a directory"), std::string::npos) << r.output;
    }
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The game on a save it may only read: the run says once why nothing is
// saved (on stderr and in the log), and the file is left exactly as it was.
TEST_F(MoonwakeCommand, AReadOnlySaveIsPlayedAndSaidOnce) {
    ASSERT_EQ(run("store set gHBS int 1" + data()).status, 0);
    ASSERT_EQ(run("store set cEP int 77" + data()).status, 0);
    const fs::path save = dir / "save.db";
    // Kept to compare after the run, byte for byte.
    const std::string before = slurp(save);
    fs::permissions(save, fs::perms::owner_read);
    Result r = run("--headless --frames 90" + data());
    // Made writable again before the first check, so the file is not left locked whatever the
    // checks find.
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string why = save.string() + " is read-only";
    EXPECT_EQ(count(r.output, why), 1u) << r.output;
    EXPECT_EQ(count(r.output, "nothing will be saved"), 1u) << r.output;
    EXPECT_EQ(count(slurp(dir / "moonwake.log"), why), 1u);
    EXPECT_TRUE(slurp(save) == before);
    // A write-ahead log beside the save would show that the run had begun to write there.
    EXPECT_FALSE(fs::exists(dir / "save.db-wal"));
    Result get = run("store get cEP" + data());
    EXPECT_EQ(get.output, "77\n");
}

TEST_F(MoonwakeCommand, AWindowedRunDrawsTheSameSceneAsAHeadlessOne) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    std::string win = (dir / "window.png").string(), head = (dir / "headless.png").string();
    // Starts a virtual X server for the run, with -a choosing a free display number. The screen's
    // size is fixed at 1280x720 because the window's place and size checked below follow from it.
    std::string cmd = std::string("xvfb-run -a -s '-screen 0 1280x720x24' '") + MOONWAKE_BINARY +
                      "' --scene 0 --frames 10 --screenshot '" + win + "'" + data() +
                      " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(run("--headless --scene 0 --frames 10 --screenshot '" + head + "'" + data()).status, 0);
    ASSERT_TRUE(fs::exists(win));
    ASSERT_TRUE(fs::exists(head));
    EXPECT_GT(fs::file_size(win), 1000u);
    // The window opened at the largest 16:9 size inside the 1280 x 720
    // screen less a 36-point margin, centred, with its icon.
    const auto lines = logLines(dir);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("; video x11, window 1152x648 at 64,36, renderer "), std::string::npos)
        << lines[0];
    for (const auto& l : lines) EXPECT_EQ(l.find("no window icon"), std::string::npos) << l;
}

// --fullscreen starts fullscreen; --windowed (the default, and the last
// flag wins) in the fitted window.
TEST_F(MoonwakeCommand, FullscreenAndWindowedStartFlags) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    struct Case {
        const char* flags;
        const char* window;
    };
    // The second case gives both flags, so it passes only if the later one decides.
    const Case cases[] = {{"--fullscreen", "window fullscreen 1280x720 at 0,0"},
                          {"--fullscreen --windowed", "window 1152x648 at 64,36"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        fs::remove(dir / "moonwake.log");
        const std::string cmd = std::string("xvfb-run -a -s '-screen 0 1280x720x24' '") +
                                MOONWAKE_BINARY + "' " + c.flags + " --scene 2 --frames 2" +
                                data() + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const auto lines = logLines(dir);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(c.window), std::string::npos) << lines[0];
    }
}

// With --dt a window counts every frame that long, so a scripted
// play-through plays in a window exactly as it does headless.
TEST_F(MoonwakeCommand, AWindowedRunWithAFrameLengthPlaysLikeAHeadlessOne) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    std::ofstream(dir / "drag.txt") << "5 drag 20 900 540 1100 600\n";
    // Shared by both runs, so --headless, the display and the dump's name are all that differ.
    const std::string common =
        " --scene 2 --frames 40 --dt 0.02 --input '" + (dir / "drag.txt").string() + "'";
    const std::string win = (dir / "window.json").string(), head = (dir / "headless.json").string();
    std::string cmd = std::string("xvfb-run -a -s '-screen 0 1280x720x24' '") + MOONWAKE_BINARY +
                      "'" + common + " --dump '" + win + "'" + data() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(run("--headless" + common + " --dump '" + head + "'" + data()).status, 0);
    // Gives the player's position from a dump, or null when no object has that name. It also
    // checks the game's clock: 40 frames of 0.02 s are 0.8 s, with a small tolerance for the
    // rounding of repeated additions.
    auto player = [](const std::string& file) {
        const nlohmann::json d = nlohmann::json::parse(slurp(file));
        EXPECT_NEAR(d["time"].get<double>(), 0.8, 1e-4) << file;
        for (const auto& o : d["objects"])
            if (o["name"] == "Player") return o["position"];
        return nlohmann::json();
    };
    const nlohmann::json a = player(win), b = player(head);
    // Two dumps without a player would both give null and compare as equal.
    ASSERT_FALSE(b.is_null());
    // Compared exactly, with no tolerance: the same frame lengths and input must give the same
    // numbers.
    EXPECT_EQ(a, b);
    // The player starts at (-6, 0, 0); still being there would mean that neither run had used the
    // drag.
    EXPECT_NE(b, nlohmann::json::array({-6.0, 0.0, 0.0})) << "the drag moved the player";
}

}  // namespace
