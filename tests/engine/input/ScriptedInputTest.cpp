/*
 * Checks how the text of an input script becomes frame-stamped entries, and how those entries then
 * reach components in a running world. The parsing tests turn the entries back into text with
 * describe and compare the whole list, so order and values are checked together. The failure tests
 * read the message that parse or load leaves in the error string when no script comes back. The
 * last test gives a parsed script to an Input system and runs the world for eight frames, while a
 * Recorder notes what could be polled in each.
 */
#include "engine/input/ScriptedInput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

using Kind = PointerEvent::Kind;

// Writes one line per entry, frame number first, in the order entries() gives them, so a single
// string comparison covers count, order and content. The entry's kind decides which member is
// read: key, app, pad, or else the pointer event. %g prints 1.5 and 100 without trailing zeros,
// which keeps the expected texts short.
std::string describe(const ScriptedInput& s) {
    std::string out;
    for (const auto& e : s.entries()) {
        // snprintf cuts a line that does not fit instead of writing past the end; the newline
        // would be lost with it and the comparison would fail.
        char buf[96];
        using EK = ScriptedInput::Entry::Kind;
        if (e.kind == EK::Key) {
            // The enum's own number indexes the table from enumNames, so the names there must
            // stand in the order of the enumerators.
            std::snprintf(buf, sizeof buf, "%lld key%s %s\n", e.frame, e.key.down ? "down" : "up",
                          enumNames(e.key.key)[static_cast<std::size_t>(e.key.key)]);
            out += buf;
            continue;
        }
        if (e.kind == EK::App) {
            std::snprintf(buf, sizeof buf, "%lld app %s\n", e.frame,
                          platform::enumNames(e.app)[static_cast<std::size_t>(e.app)]);
            out += buf;
            continue;
        }
        if (e.kind == EK::Pad) {
            // Indexed by the number of pad.kind, so these words must keep the order of that enum;
            // a kind inserted in the middle would shift the names after it.
            const char* kinds[] = {"connect", "disconnect", "buttondown", "buttonup", "stick"};
            // Button and stick are printed for every pad kind, whether the kind uses them or not.
            // That is why a stick line in the expected text shows button a, and a connect line
            // ends in "a 0 0".
            std::snprintf(buf, sizeof buf, "%lld %s pad %d %s %g %g\n", e.frame,
                          kinds[static_cast<int>(e.pad.kind)], e.pad.pad,
                          enumNames(e.pad.button)[static_cast<std::size_t>(e.pad.button)],
                          e.pad.stick.x, e.pad.stick.y);
            out += buf;
            continue;
        }
        // A pointer event that is neither Down nor Up is printed as a move.
        const char* k = e.event.kind == Kind::Down ? "down" : e.event.kind == Kind::Up ? "up" : "move";
        std::snprintf(buf, sizeof buf, "%lld %s %g %g %d\n", e.frame, k, e.event.position.x,
                      e.event.position.y, e.event.id);
        out += buf;
    }
    return out;
}

TEST(ScriptedInput, ParsesEventsTapsAndDrags) {
    std::string error;
    // The frame may stand before or after the verb. The lines also cover leading spaces, a blank
    // line, both places for a comment and a carriage return before the newline. A finger id that
    // is left out comes out as 0.
    auto s = ScriptedInput::parse(
        "# a comment line\n"
        "\n"
        "5 move 10 20      # trailing comment\n"
        "  0 down 1.5 -2 3\n"
        "drag 1 4 0 0 400 -100\n"
        "tap 9 7 8 2\r\n"
        "9 up 1 1 3\n",
        "demo.input", error);
    ASSERT_TRUE(s) << error;
    // The drag starts on frame 1 and lasts 4 frames: down at (0, 0), one move in each of frames 2
    // to 5 by (400/4, -100/4) = (100, -25), then up on frame 6 at the end point. The tap on frame
    // 9 gives no length and lifts one frame later.
    EXPECT_EQ(describe(*s),
              "0 down 1.5 -2 3\n"
              "1 down 0 0 0\n"
              "2 move 100 -25 0\n"
              "3 move 200 -50 0\n"
              "4 move 300 -75 0\n"
              "5 move 10 20 0\n"  // file order within frame 5
              "5 move 400 -100 0\n"
              "6 up 400 -100 0\n"
              "9 down 7 8 2\n"
              "9 up 1 1 3\n"
              "10 up 7 8 2\n");
    // This is the frame of the tap's up event, not that of the last line in the text, which is 9.
    EXPECT_EQ(s->lastFrame(), 10);
    for (const auto& e : s->entries()) EXPECT_EQ(e.event.source, PointerEvent::Source::Touch);
}

// Keys are held for a frame unless told longer, buttons likewise on pad 0
// unless told another; an app event is one entry.
TEST(ScriptedInput, ParsesKeysPadButtonsSticksAndAppEvents) {
    std::string error;
    // The words after a name differ by verb. "button a 2 1" gives a length and then a pad, so it
    // presses on frame 6 and releases on 6 + 2 = 8, on pad 1. "buttondown dpleft 3" has no length,
    // so its 3 is the pad.
    auto s = ScriptedInput::parse(
        "0 key escape\n"
        "2 key right 30\n"
        "keydown 3 shift\n"
        "4 keyup shift\n"
        "5 button start\n"
        "6 button a 2 1\n"
        "7 buttondown dpleft 3\n"
        "8 buttonup dpleft 3\n"
        "9 stick -0.5 1 2\n"
        "10 connect 4\n"
        "11 disconnect\n"
        "12 app focus-lost\n"
        "13 app back\n",
        "demo.input", error);
    ASSERT_TRUE(s) << error;
    // "key right 30" on frame 2 is released on 2 + 30 = 32, so its keyup comes last although its
    // line is the second. In frame 6 the release of start, made by the line for frame 5, comes
    // before the press of a.
    EXPECT_EQ(describe(*s),
              "0 keydown escape\n"
              "1 keyup escape\n"
              "2 keydown right\n"
              "3 keydown shift\n"
              "4 keyup shift\n"
              "5 buttondown pad 0 start 0 0\n"
              "6 buttonup pad 0 start 0 0\n"
              "6 buttondown pad 1 a 0 0\n"
              "7 buttondown pad 3 dpleft 0 0\n"
              "8 buttonup pad 1 a 0 0\n"  // file order within frame 8
              "8 buttonup pad 3 dpleft 0 0\n"
              "9 stick pad 2 a -0.5 1\n"
              "10 connect pad 4 a 0 0\n"
              "11 disconnect pad 0 a 0 0\n"
              "12 app focus-lost\n"
              "13 app back\n"
              "32 keyup right\n");
}

TEST(ScriptedInput, ReportsEveryMalformedLineWithFileAndLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Several cases sit just past a limit. A drag goes up at start + length + 1, so 9999990 + 10 +
    // 1 = 10000001 is one frame too late; a key is released at start + length, and 9999999 + 2
    // gives the same frame.
    const Case cases[] = {
        {"3 jump 1 2", "demo.input:1: error: expected down, move, up, tap, drag, key, keydown, keyup, button, buttondown, buttonup, stick, connect, disconnect or app, got \"jump\""},
        {"-1 down 1 2", "demo.input:1: error: frame must be a whole number from 0 to 10000000, got \"-1\""},
        {"2.5 down 1 2", "demo.input:1: error: frame must be a whole number from 0 to 10000000, got \"2.5\""},
        // Values that once overflowed or exhausted memory.
        {"9223372036854775807 tap 1 2", "demo.input:1: error: frame must be a whole number from 0 to 10000000, got \"9223372036854775807\""},
        {"99999999999999999999 up 1 2", "demo.input:1: error: frame must be a whole number from 0 to 10000000, got \"99999999999999999999\""},
        {"10000001 down 1 2", "demo.input:1: error: frame must be a whole number from 0 to 10000000"},
        {"9999990 drag 10 1 1 2 2", "demo.input:1: error: the drag ends after frame 10000000"},
        {"0 drag 100001 1 1 2 2", "demo.input:1: error: number of frames must be a whole number from 1 to 100000, got \"100001\""},
        {"4 down 1e30 2", "demo.input:1: error: x must lie from -100000 to 100000, got \"1e30\""},
        {"4 drag 3 1 1 1 -100001", "demo.input:1: error: y1 must lie from -100000 to 100000"},
        {"4 down 1", "demo.input:1: error: missing y"},
        {"4 down x 2", "demo.input:1: error: x must be a number, got \"x\""},
        {"4 up 1 2 0 9", "demo.input:1: error: unexpected extra word, got \"9\""},
        {"4 move 1 2 -3", "demo.input:1: error: finger id must be a whole number from 0 to 1000, got \"-3\""},
        {"drag 0 0 1 1 2 2", "demo.input:1: error: number of frames must be a whole number from 1 to 100000, got \"0\""},
        {"drag 0 3 1 1 2", "demo.input:1: error: missing y1"},
        {"7", "demo.input:1: error: expected down, move, up, tap, drag, key, keydown, keyup, button, buttondown, buttonup, stick, connect, disconnect or app after the frame, got \"7\""},
        // Keys, pads and app events.
        {"4 key F1", "demo.input:1: error: key must be left, right, up, down, w, a, s, d, p, escape, enter, space, tab, shift, q or e, got \"F1\""},
        {"4 key escape 0", "demo.input:1: error: number of frames must be a whole number from 1 to 100000, got \"0\""},
        {"9999999 key escape 2", "demo.input:1: error: the press ends after frame 10000000"},
        {"4 keydown", "demo.input:1: error: missing key"},
        {"4 keyup p 3", "demo.input:1: error: unexpected extra word, got \"3\""},
        {"4 button z", "demo.input:1: error: button must be a, b, x, y, back, start, leftshoulder, rightshoulder, dpup, dpdown, dpleft or dpright, got \"z\""},
        {"4 button a 2 8", "demo.input:1: error: pad must be a whole number from 0 to 7, got \"8\""},
        {"4 buttondown start -1", "demo.input:1: error: pad must be a whole number from 0 to 7, got \"-1\""},
        {"4 stick 1.5 0", "demo.input:1: error: x must be a number from -1 to 1, got \"1.5\""},
        {"4 stick 0 nan", "demo.input:1: error: y must be a number from -1 to 1, got \"nan\""},
        {"4 stick 0", "demo.input:1: error: missing y"},
        {"4 connect 1 2", "demo.input:1: error: unexpected extra word, got \"2\""},
        {"4 app sleep", "demo.input:1: error: app event must be focus-lost, focus-gained, minimized, restored, hidden, shown, background, foreground or back, got \"sleep\""},
        {"4 down nan 2", "demo.input:1: error: x must be a number, got \"nan\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        EXPECT_FALSE(ScriptedInput::parse(c.line, "demo.input", error));
        // Cuts the report to its first line and then to the length of the expected message, so a
        // case may state only the beginning of what it wants.
        EXPECT_EQ(error.substr(0, error.find('\n')).substr(0, std::string(c.message).size()), c.message);
    }

    std::string error;
    EXPECT_FALSE(ScriptedInput::parse("0 down 1 1\n1 mvoe 2 2\n# fine\n3 up 1\n", "two.input", error));
    EXPECT_NE(error.find("two.input:2: error:"), std::string::npos) << error;
    EXPECT_NE(error.find("two.input:4: error:"), std::string::npos) << error;
    EXPECT_NE(error.find("two.input: 2 errors, input script not loaded"), std::string::npos) << error;
}

TEST(ScriptedInput, BoundsWhatAScriptMayAskFor) {
    // 20,000 drags of 100,000 frames would be two billion events.
    std::string drags;
    for (int i = 0; i < 20000; ++i) drags += "0 drag 100000 1 1 2 2\n";
    std::string error;
    EXPECT_FALSE(ScriptedInput::parse(drags, "many.input", error));
    EXPECT_NE(error.find("many.input:10: error: the script makes more than 1000000 events"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("many.input: 1 error, input script not loaded"), std::string::npos) << error;

    // Up to the bound is fine: nine such drags make 900,018 events.
    drags.resize(9 * std::string("0 drag 100000 1 1 2 2\n").size());
    // The resize cut the text at a multiple of the line length, so nine whole lines are left and
    // none is broken.
    auto s = ScriptedInput::parse(drags, "nine.input", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->entries().size(), 9u * 100002u);

    // A file that is no script shows its first ten faults and a count.
    std::string garbage;
    // A hex escape takes in every hex digit that follows it, so a plain E after \x7f would become
    // part of the number. Writing it as \x45, which ends at the L, keeps the two bytes apart.
    for (int i = 0; i < 5000; ++i) garbage += "\x7f\x45LF garbage\n";
    EXPECT_FALSE(ScriptedInput::parse(garbage, "garbage.input", error));
    EXPECT_NE(error.find("garbage.input:10: error:"), std::string::npos) << error;
    EXPECT_EQ(error.find("garbage.input:11: error:"), std::string::npos) << error;
    // 5000 faults less the ten that are listed leave 4990 for the summary.
    EXPECT_NE(error.find("garbage.input: ... and 4990 more\ngarbage.input: 5000 errors, input script not loaded"),
              std::string::npos)
        << error;
    EXPECT_LT(error.size(), 2000u);

    // More text than any script needs is refused before it is read.
    EXPECT_FALSE(ScriptedInput::parse(std::string((16u << 20) + 1, '#'), "big.input", error));
    // 16u << 20 is 16777216, and the text is one byte longer. It consists of one long comment, so
    // nothing but its size can be the cause of the error.
    EXPECT_EQ(error, "big.input: error: the input script is 16777217 bytes; at most 16777216 are read");
}

TEST(ScriptedInput, LoadsAFileAndNamesAMissingOne) {
    const testsupport::TempFolder scratch("moonwake-scripted-input");
    const std::string path = scratch.file("script.input");
    {
        // The inner block closes the stream, which writes out its text, before load opens the
        // file.
        std::ofstream out(path);
        out << "0 tap 960 540\n2 down 1 1 x\n";
    }
    std::string error;
    EXPECT_FALSE(ScriptedInput::load(path, error));
    // rfind with position 0 can match only at the very start, so this asks whether the error
    // begins with the path, the line number and the fault. The x stands where the optional finger
    // id goes.
    EXPECT_EQ(error.rfind(path + ":2: error: finger id", 0), 0u) << error;
    {
        std::ofstream out(path);
        out << "0 tap 960 540\n";
    }
    auto s = ScriptedInput::load(path, error);
    ASSERT_TRUE(s) << error;
    // The down and the up of the one tap.
    EXPECT_EQ(s->entries().size(), 2u);
    std::remove(path.c_str());

    EXPECT_FALSE(ScriptedInput::load(path, error));
    EXPECT_EQ(error, path + ": error: cannot open the input script");

    const std::string folder = scratch.path().string();
    // On POSIX systems a folder can be opened for reading, so a failed open alone would not catch
    // it; it has a message of its own.
    EXPECT_FALSE(ScriptedInput::load(folder, error));
    EXPECT_EQ(error, folder + ": error: is a folder, not an input script");
}

// What a component reading the input saw in its onUpdate, one line a frame.
struct Recorder : Component {
    // One string is added per onUpdate, so the index is the frame number, counted from 0.
    std::vector<std::string> seen;
    // Counted apart from the lines, because a press arrives through a callback and is not polled.
    int presses = 0;
    void onPressed() override { ++presses; }
    // Builds a line from the touch count, the phase letter and x of the first touch if there is
    // one, the mouse button's state, and the mouse's x after the @.
    void onUpdate() override {
        const Input& in = input();
        char buf[64];
        int n = std::snprintf(buf, sizeof buf, "%d", in.touchCount());
        if (in.touchCount() > 0) {
            const Touch& t = in.touch(0);
            // Writes on from where the count ended. The phase's number picks the letter, so the
            // five letters must keep the order of the phase enum.
            n += std::snprintf(buf + n, sizeof buf - n, " %c %d", "BMSEC"[static_cast<int>(t.phase)],
                               static_cast<int>(t.position.x));
        }
        std::string s = buf;
        if (in.mouseButtonDown(0)) s += " down";
        if (in.mouseButtonUp(0)) s += " up";
        if (in.mouseButton(0)) s += " held";
        // buf can be used again here because s already holds a copy of the earlier text.
        std::snprintf(buf, sizeof buf, " @%d", static_cast<int>(in.mousePosition().x));
        s += buf;
        seen.push_back(s);
    }
};

// The run a headless demo makes: the Input is a system of the world, the
// script feeds it, components poll it and get their presses.
TEST(ScriptedInput, DrivesTouchesMouseAndPressesThroughTheFrameLoop) {
    World world;
    Input& in = world.addSystem<Input>();
    Recorder* r = world.createObject("watcher").addComponent<Recorder>();
    // Takes the place of a real hit test: a point with x below 100 hits the watcher. The script
    // stays between 10 and 50, so both of its touches can press it.
    in.setPickFunction([&](Vec2 screen) {
        return screen.x < 100 ? std::vector<Object*>{&r->object()} : std::vector<Object*>{};
    });
    std::string error;
    // The drag is down at x 10 on frame 1, moves by (30 - 10) / 2 = 10 on frames 2 and 3, and goes
    // up on frame 4. The tap, by finger 1, is down on frame 5 and up on frame 6.
    auto script = ScriptedInput::parse("1 drag 2 10 0 30 0\n5 tap 50 0 1\n", "run.input", error);
    ASSERT_TRUE(script) << error;
    in.setScript(script);
    // Runs frames 0 to 7. The last event falls on frame 6, so frame 7 shows that no touch is left
    // over.
    for (int i = 0; i < 8; ++i) world.frame(0.02f);

    // In the frame of its up event a touch is still counted, with phase E, while "held" has
    // already gone; the touch itself is gone one frame later. The mouse keeps its last place
    // without a finger, hence the final @50.
    const std::vector<std::string> expected = {
        "0 @0",
        "1 B 10 down held @10",
        "1 M 20 held @20",
        "1 M 30 held @30",
        "1 E 30 up @30",
        "1 B 50 down held @50",  // the first finger of a new touch drives the mouse again
        "1 E 50 up @50",
        "0 @50",
    };
    EXPECT_EQ(r->seen, expected);
    // One press for the drag and one for the tap; the moves in between add none.
    EXPECT_EQ(r->presses, 2);
    EXPECT_TRUE(script->finished());
}

}  // namespace
}  // namespace engine
