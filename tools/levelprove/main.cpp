// moonwake-prove [--content DIR] [--scene N]...: for every level of the scene
// list (or the ones named), loads it with the game's loader, checks what a
// level needs, and plays the solution kept beside its scene file
// (level_02.json -> level_02.input, a pointer script as docs/input-script.md
// describes) headless through the game's input path. A level passes when the
// play reaches the finish with all three stars. One line per level; exit
// status 1 when any level fails.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "engine/app/Game.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneManager.h"
#include "game/registerGame.h"
#include "tools/levelplay/LevelPlay.h"

namespace {

// Frames a play may run past its script's last event before it counts as
// stuck: the finish is reached a few seconds after the last drag at most.
constexpr int kAfterScript = 600;

}  // namespace

int main(int argc, char** argv) {
    engine::GameOptions options;
    options.memoryStore = true;
    options.quiet = true;
    std::set<int> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--content" && i + 1 < argc) {
            options.contentDir = argv[++i];
        } else if (a == "--scene" && i + 1 < argc) {
            only.insert(std::atoi(argv[++i]));
        } else {
            std::cerr << "usage: moonwake-prove [--content DIR] [--scene N]...\n";
            return 2;
        }
    }
    engine::Game::setRegistration(registerGame);
    engine::Game game(options);
    std::string error;
    if (!game.init(error)) {
        std::cerr << error << "\n";
        return 1;
    }
    int levels = 0, failed = 0;
    for (const auto& e : game.scenes().entries()) {
        if (e.index < 2 || (!only.empty() && !only.count(e.index))) continue;
        ++levels;
        const std::string name = std::filesystem::path(e.file).filename().string();
        auto fail = [&](const std::string& why) {
            std::cerr << e.file << ": error: " << why << "\n";
            ++failed;
        };
        if (!game.loadScene(e.index, error)) {
            fail(error);
            continue;
        }
        const auto problems = levelplay::levelProblems(game.world());
        for (const auto& p : problems) fail(p);
        if (!problems.empty()) continue;
        const std::string solution = levelplay::solutionFile(e.file);
        auto script = engine::ScriptedInput::load(solution, error);
        if (!script) {
            fail("no solution to play: " + error);
            continue;
        }
        levelplay::Run run(game, script);
        const long long limit = script->lastFrame() + kAfterScript;
        while (run.frame() < limit && run.step()) {
        }
        char line[256];
        std::snprintf(line, sizeof line, "%s: %s at frame %d (%.2f s), %d/%d stars, closest approach %.2f",
                      name.c_str(),
                      run.finished() ? "finish reached" : run.destroyed() ? "destroyed" : "finish not reached",
                      run.frame(), run.frame() * options.frameDt, run.stars(), run.totalStars(),
                      run.closestApproach());
        std::cout << line << "\n";
        if (!run.finished()) fail("the solution does not reach the finish (" + solution + ")");
        else if (run.stars() < run.totalStars())
            fail("the solution reaches the finish with " + std::to_string(run.stars()) + " of " +
                 std::to_string(run.totalStars()) + " stars (" + solution + ")");
    }
    std::cout << levels << " levels played, " << failed << " problems\n";
    return failed ? 1 : 0;
}
