/*
 * Exercises the engine's log through real files in a temporary folder, with a capture object
 * standing in as the listener. The log is process-wide state: setLogFile() opens the file, the
 * level calls write to it and to the listener, and closeLogFile() ends the file part while the
 * listener goes on receiving. The tests then read the file back and compare it with what was
 * captured, covering rotation at a size cap, unusable paths, control characters and stderr output.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/Log.h"
#include "tests/fakes/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class LogFile : public testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the log has let go of its file by the
    // time the temporary folder goes, even when an ASSERT ended the test early.
    void TearDown() override { engine::log::closeLogFile(); }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fakes::LogCapture capture;  // keeps the test output quiet
    testsupport::TempFolder folder{"moonwake-log"};
    // Refers into folder, so it has to stay declared after it: members are initialised in
    // declaration order.
    const fs::path& dir = folder.path();
};

}  // namespace

TEST_F(LogFile, FormatsLinesAndTellsTheListener) {
    const fs::path path = dir / "logs" / "moonwake.log";  // the folder is made on demand
    ASSERT_TRUE(engine::log::setLogFile(path, 4096));
    engine::log::info(" Last claim was %d hours ago.", 23);
    engine::log::warn("%s and %.2f", "text", 12.5);
    engine::log::error("Error! The player is trying to claim the same reward twice.");
    engine::log::closeLogFile();
    engine::log::info("after close: only stderr and the listener");

    // Three messages before the close and one after it: closing the file does not detach the
    // listener.
    ASSERT_EQ(capture.lines.size(), 4u);
    EXPECT_EQ(capture.lines[0].text, " Last claim was 23 hours ago.");
    EXPECT_EQ(capture.lines[1].level, engine::log::Level::Warn);
    EXPECT_EQ(capture.lines[1].text, "text and 12.50");

    const std::string file = read(path);
    // Two spaces follow "info" because the message itself begins with one and the log adds its own
    // separator.
    EXPECT_NE(file.find(" info  Last claim was 23 hours ago.\n"), std::string::npos) << file;
    EXPECT_NE(file.find(" warn text and 12.50\n"), std::string::npos);
    EXPECT_NE(file.find(" error Error! The player"), std::string::npos);
    EXPECT_EQ(file.find("after close"), std::string::npos);
}

TEST_F(LogFile, RotatesBeforeTheCapAndKeepsOnePreviousFile) {
    const fs::path path = dir / "moonwake.log";
    const std::uintmax_t cap = 1000;
    ASSERT_TRUE(engine::log::setLogFile(path, cap));
    const std::string filler(60, 'x');
    int lastWritten = -1;
    for (int i = 0; i < 200; ++i) {
        engine::log::info("line %03d %s", i, filler.c_str());
        lastWritten = i;
        ASSERT_LE(fs::file_size(path), cap) << "after line " << i;
    }
    const fs::path old = dir / "moonwake.log.1";
    ASSERT_TRUE(fs::exists(old));
    EXPECT_LE(fs::file_size(old), cap);
    EXPECT_GT(fs::file_size(old), cap / 2) << "rotated only when the next line would not fit";
    EXPECT_FALSE(fs::exists(dir / "moonwake.log.2"));
    const std::string current = read(path);
    EXPECT_NE(current.find("line " + std::to_string(lastWritten)), std::string::npos);

    // A long line is cut to the cap rather than break it.
    engine::log::info("%s", std::string(5000, 'y').c_str());
    EXPECT_LE(fs::file_size(path), cap);
    const std::string cut = read(path);
    // The cut has to leave room for the newline, or the next message would continue on the same
    // line.
    EXPECT_EQ(cut.back(), '\n');

    // Reopening appends and counts what is already there.
    engine::log::closeLogFile();
    ASSERT_TRUE(engine::log::setLogFile(path, cap));
    engine::log::info("after reopening");
    EXPECT_LE(fs::file_size(path), cap);
    EXPECT_NE(read(path).find("after reopening"), std::string::npos);
}

TEST_F(LogFile, AnUnusableFileNeverStopsTheGame) {
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, leaving a regular file where the
    // log path needs a folder.
    std::ofstream(dir / "not-a-dir") << "x";
    EXPECT_FALSE(engine::log::setLogFile(dir / "not-a-dir" / "moonwake.log", 4096));
    engine::log::info("still logged");
    EXPECT_TRUE(capture.contains("still logged"));
}

TEST_F(LogFile, AMessageIsOneLineWhateverItHolds) {
    // A refused address may carry a newline or a terminal escape: in the file
    // it must not start a line of its own, while listeners see it unchanged.
    const fs::path path = dir / "moonwake.log";
    ASSERT_TRUE(engine::log::setLogFile(path, 4096));
    const std::string forged =
        "not opening \"https://x/\n2027-01-01T00:00:00.000 error fake\r\x1b[2J\"";
    engine::log::write(engine::log::Level::Warn, forged);
    engine::log::info("tab\tstays");
    engine::log::closeLogFile();

    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_EQ(capture.lines[0].text, forged);
    const std::string file = read(path);
    std::size_t lines = 0;
    for (char c : file) lines += c == '\n';
    // The forged text holds one raw newline, so writing it unescaped would give three lines here
    // instead of two.
    EXPECT_EQ(lines, 2u) << file;
    EXPECT_NE(file.find("https://x/\\x0a2027-01-01T00:00:00.000 error fake\\x0d\\x1b[2J\""),
              std::string::npos)
        << file;
    // Tab is a control character too, but it is kept as it is.
    EXPECT_NE(file.find("tab\tstays\n"), std::string::npos);
}

// The terminal shows only what is wrong; information is for the file.
TEST_F(LogFile, OnlyWarningsAndErrorsReachStderr) {
    const fs::path path = dir / "moonwake.log";
    ASSERT_TRUE(engine::log::setLogFile(path, 4096));
    engine::log::setStderrEnabled(true);
    testing::internal::CaptureStderr();
    engine::log::info("scene %d loaded", 2);
    engine::log::warn("audio off");
    engine::log::error("store: flush failed");
    const std::string err = testing::internal::GetCapturedStderr();
    engine::log::setStderrEnabled(false);
    EXPECT_EQ(err, "moonwake: warn: audio off\nmoonwake: error: store: flush failed\n");
    const std::string file = read(path);
    EXPECT_NE(file.find(" info scene 2 loaded\n"), std::string::npos) << file;
    EXPECT_NE(file.find(" warn audio off\n"), std::string::npos) << file;
}
