/*
 * Tests opening links through xdg-open, first with a replaced spawn function and then with real
 * processes. open() checks and may rewrite the address before it builds the argument vector, so a
 * refused address never reaches the spawn function. The real spawner returns without waiting for
 * the child, and exited children are collected in the background, which the last test observes
 * through /proc.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/SystemUrlOpener.h"
#include "tests/fakes/LogCapture.h"

using engine::platform::SystemUrlOpener;

namespace {

using Argv = std::vector<std::string>;

// Children of this process, running or exited but not yet collected.
int children() {
    int count = 0;
    std::error_code ec;
    // With the error code, a /proc that cannot be opened gives an empty range and a count of 0
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Skips entries that are not processes, and processes that ended since the folder was
        // listed.
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...; comm may hold spaces, so read after the last ')'.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == getpid()) ++count;
    }
    return count;
}

}  // namespace

TEST(SystemUrlOpener, StartsXdgOpenWithAnArgumentVector) {
    struct Case {
        const char* url;
        bool opened;
        const char* argument;  // what xdg-open gets, when it is started
    };
    // A market link is turned into its web store address. Of the two file addresses, only the one
    // in the game's content folder is opened.
    const Case cases[] = {
        {"https://example.com/privacy?lang=en&x=1", true,
         "https://example.com/privacy?lang=en&x=1"},
        {"market://details?id=com.moonwake.game", true,
         "https://play.google.com/store/apps/details?id=com.moonwake.game"},
        {"https://example.com/$(reboot)", true,
         "https://example.com/$(reboot)"},  // no shell sees it
        {"file:///usr/share/moonwake/content/privacy.html", true,
         "file:///usr/share/moonwake/content/privacy.html"},
        {"-https://example.com", false, nullptr},
        {"https://example.com/a b", false, nullptr},
        {"file:///etc/passwd", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::vector<Argv> spawned;
        // Records the vector and reports success, so no program is started whatever the address
        // holds.
        SystemUrlOpener opener([&](const Argv& argv) {
            spawned.push_back(argv);
            return true;
        });
        fakes::LogCapture log;
        EXPECT_EQ(opener.open(c.url), c.opened);
        if (c.opened) {
            ASSERT_EQ(spawned.size(), 1u);
            EXPECT_EQ(spawned[0], (Argv{"xdg-open", c.argument}));
            EXPECT_TRUE(log.lines.empty());
        } else {
            EXPECT_TRUE(spawned.empty());
            EXPECT_TRUE(log.contains("not opening")) << "a refusal is logged";
        }
    }
}

TEST(SystemUrlOpener, AFailedStartIsLoggedAndReported) {
    // The address is acceptable, so the failure can come only from the start.
    SystemUrlOpener opener([](const Argv&) { return false; });
    fakes::LogCapture log;
    EXPECT_FALSE(opener.open("https://example.com"));
    EXPECT_TRUE(log.contains("could not start xdg-open"));
}

TEST(SystemUrlOpener, SpawnsWithoutWaitingAndLeavesNoZombie) {
    fakes::LogCapture log;
    // A program that does not exist has to be reported to the caller, although the spawner does
    // not wait for the child to finish.
    EXPECT_FALSE(SystemUrlOpener::spawnDetached({"moonwake-no-such-program-x"}));
    EXPECT_FALSE(SystemUrlOpener::spawnDetached({}));
    ASSERT_TRUE(SystemUrlOpener::spawnDetached({"true"}));
    // The exit status 3 does not matter: success means that the program was started.
    ASSERT_TRUE(SystemUrlOpener::spawnDetached({"sh", "-c", "exit 3"}));
    // Both exit at once; without the background reaper they would stay as
    // zombies for good. Poll rather than sleep a fixed time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (children() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // An uncollected child keeps its /proc entry, so this also catches one left behind by the
    // failed start above.
    EXPECT_EQ(children(), 0);
}
