#include "engine/platform/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace engine::platform {

namespace {

std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // No HOME (a bare service environment): the password database knows.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
    return {};
}

}  // namespace

std::filesystem::path dataDirectory() {
    if (const char* dir = std::getenv("MOONWAKE_DATA_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / "moonwake";
    const auto home = homeDirectory();
    // No home at all: a folder in the one the game was started from, named
    // in full so that a message about it says where it is.
    if (home.empty()) {
        std::error_code ec;
        const auto here = std::filesystem::current_path(ec);
        return ec ? std::filesystem::path(".moonwake") : here / ".moonwake";
    }
    return home / ".local" / "share" / "moonwake";
}

}  // namespace engine::platform
