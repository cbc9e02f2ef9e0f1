/*
 * Checks the order in which environment variables decide the data folder, and the fallback when
 * none of them is set. ScopedEnv objects hold the variables for the length of a scope, and
 * dataDirectory() is called while they are alive.
 */
#include <gtest/gtest.h>

#include "engine/platform/DataDirectory.h"
#include "tests/fakes/ScopedEnv.h"

// The program's own variable is used as it stands, while the other two get a subfolder appended.
// An empty value counts as unset, and a relative XDG path is skipped in favour of HOME.
TEST(DataDirectory, OwnVariableThenXdgThenHome) {
    struct Case {
        const char *own, *xdg, *home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/mw", "/xdg", "/home/p", "/data/mw"},
        {"", "/xdg", "/home/p", "/xdg/moonwake"},
        {nullptr, "/xdg", "/home/p", "/xdg/moonwake"},
        {nullptr, "relative/xdg", "/home/p", "/home/p/.local/share/moonwake"},
        {nullptr, "", "/home/p", "/home/p/.local/share/moonwake"},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/moonwake"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        fakes::ScopedEnv own("MOONWAKE_DATA_DIR", c.own), xdg("XDG_DATA_HOME", c.xdg),
            home("HOME", c.home);
        EXPECT_EQ(engine::platform::dataDirectory(), std::filesystem::path(c.expected));
    }
}

TEST(DataDirectory, WithoutHomeStillGivesAFolder) {
    fakes::ScopedEnv own("MOONWAKE_DATA_DIR", nullptr), xdg("XDG_DATA_HOME", nullptr),
        home("HOME", nullptr);
    const auto dir = engine::platform::dataDirectory();
    EXPECT_FALSE(dir.empty());
    // The password database's home, or (a user without an entry there) a
    // folder in the current one, named in full either way.
    EXPECT_TRUE(dir.is_absolute()) << dir;
    EXPECT_TRUE(dir.filename() == "moonwake" ||
                dir == std::filesystem::current_path() / ".moonwake")
        << dir;
}
