#pragma once

namespace engine {

// The moonwake executable: parses the command line (see --help), then runs
// the store tool, a headless run, or the windowed game.
int runMoonwake(int argc, char** argv);

}  // namespace engine
