#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/platform/GameFolders.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The layouts the game is run from, each made in a temporary folder: where
// the executable sits, and where the content and generated folders must be
// found from it (or nothing).
TEST(GameFolders, FoundFromTheExecutableInEachLayout) {
    struct Case {
        const char* name;
        std::vector<const char*> dirs;  // made under the temporary root
        const char* start;              // the executable's folder
        const char* expected;           // the folder holding both, "" = none
    };
    const Case cases[] = {
        {"a build folder", {"build/content", "build/generated"}, "build", "build"},
        {"a test program deep in the build",
         {"build/content", "build/generated", "build/tests/game/screens"},
         "build/tests/game/screens",
         "build"},
        {"an install prefix",
         {"usr/bin", "usr/share/moonwake/content", "usr/share/moonwake/generated"},
         "usr/bin",
         "usr/share/moonwake"},
        {"a Flatpak's /app",
         {"app/bin", "app/share/moonwake/content", "app/share/moonwake/generated"},
         "app/bin",
         "app/share/moonwake"},
        {"a build folder wins over a prefix above it",
         {"p/share/moonwake/content", "p/share/moonwake/generated", "p/bin/content",
          "p/bin/generated"},
         "p/bin",
         "p/bin"},
        {"content without generated", {"build/content"}, "build", ""},
        {"generated without content", {"usr/bin", "usr/share/moonwake/generated"}, "usr/bin", ""},
        {"too far above", {"r/content", "r/generated", "r/a/b/c/d/e/f"}, "r/a/b/c/d/e/f", ""},
        {"nothing at all", {"opt/bin"}, "opt/bin", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempFolder folder("moonwake-folders");
        const fs::path& base = folder.path();
        for (const char* d : c.dirs) fs::create_directories(base / d);
        engine::platform::GameFolders found;
        const bool ok = engine::platform::findGameFolders(base / c.start, found);
        if (*c.expected) {
            ASSERT_TRUE(ok);
            EXPECT_EQ(found.content, base / c.expected / "content");
            EXPECT_EQ(found.generated, base / c.expected / "generated");
        } else {
            EXPECT_FALSE(ok) << found.content;
        }
    }
}

// The test program itself runs from the build folder, which holds both.
TEST(GameFolders, TheExecutableFolderIsWhereThisProgramIs) {
    const fs::path dir = engine::platform::executableFolder();
    EXPECT_TRUE(fs::exists(dir / "test_engine_platform")) << dir;
    engine::platform::GameFolders found;
    ASSERT_TRUE(engine::platform::findGameFolders(dir, found));
    EXPECT_TRUE(fs::exists(found.content / "scenes" / "manifest.json")) << found.content;
    EXPECT_TRUE(fs::exists(found.generated / "art" / "manifest.json")) << found.generated;
}

}  // namespace
