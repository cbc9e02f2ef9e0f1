#pragma once
#include <filesystem>

namespace engine::platform {

// The game's read-only files: `content` (scenes, templates, settings) and
// `generated` (the art, sounds and videos the build made). They are found
// from the running executable, never from where the game was built, so the
// same binary runs from its build folder, from an install prefix and from a
// Flatpak's /app.
struct GameFolders {
    std::filesystem::path content;
    std::filesystem::path generated;
};

// The folder holding the running executable ("" when the system cannot say).
std::filesystem::path executableFolder();

// Looks in `start` and each of its parents (a few levels up, so the tests
// and tools in the build folder's subfolders find it too) for either layout:
//   <dir>/content and <dir>/generated                  a build folder
//   <dir>/share/moonwake/content and .../generated     an install prefix,
//                                                      e.g. /usr, /app
// False when neither is there.
bool findGameFolders(const std::filesystem::path& start, GameFolders& out);

}  // namespace engine::platform
