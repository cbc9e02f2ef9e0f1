#pragma once
#include <filesystem>

namespace engine::platform {

// Where Moonwake keeps its files on this machine (the saved game, the
// development log): $MOONWAKE_DATA_DIR, else $XDG_DATA_HOME/moonwake, else
// ~/.local/share/moonwake (HOME, or the password database's home when HOME
// is unset), else .moonwake in the current folder. Relative XDG_DATA_HOME
// values are ignored, as the XDG rules ask. The folder is not created here. The app may choose another
// folder; this is only the default.
std::filesystem::path dataDirectory();

}  // namespace engine::platform
