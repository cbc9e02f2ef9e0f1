#include "engine/platform/GameFolders.h"

#include "engine/platform/SdlLibrary.h"

namespace engine::platform {

namespace fs = std::filesystem;

fs::path executableFolder() {
    // Linux says where the executable is without loading SDL for it.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && self.has_parent_path()) return self.parent_path();
    std::string why;
    if (!loadSdl(why)) return {};
    char* base = sdl().SDL_GetBasePath();
    if (!base) return {};
    fs::path dir(base);
    sdl().SDL_free(base);
    // SDL ends the path with a separator; drop it so parent_path() climbs.
    return dir.has_filename() ? dir : dir.parent_path();
}

bool findGameFolders(const fs::path& start, GameFolders& out) {
    // <prefix>/bin/moonwake is one level below its data, a test program in
    // build/tests/game/screens/ four below the build folder.
    constexpr int kLevels = 5;
    auto holds = [](const fs::path& dir) {
        std::error_code ec;
        return fs::is_directory(dir / "content", ec) && fs::is_directory(dir / "generated", ec);
    };
    fs::path dir = start;
    for (int i = 0; i < kLevels && !dir.empty(); ++i) {
        for (const fs::path& root : {dir, dir / "share" / "moonwake"}) {
            if (holds(root)) {
                out.content = root / "content";
                out.generated = root / "generated";
                return true;
            }
        }
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return false;
}

}  // namespace engine::platform
