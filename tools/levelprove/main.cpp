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
#include <sstream>
#include <string>

#include "engine/app/Game.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneManager.h"
#include "tools/levelplay/CommandLine.h"
#include "tools/levelplay/Forked.h"
#include "tools/levelplay/LevelPlay.h"

namespace {

// Frames a play may run past its script's last event before it counts as
// stuck: the finish is reached a few seconds after the last drag at most.
constexpr int kAfterScript = 600;

// Loads, checks and plays one level; what a fresh process would print.
std::string prove(engine::Game& game, const engine::SceneManager::Entry& e) {
    std::string out, error;
    auto fail = [&](const std::string& why) { out += "err " + why + "\n"; };
    if (!game.loadScene(e.index, error)) {
        fail(error);
        return out;
    }
    const auto problems = levelplay::levelProblems(game.world());
    for (const auto& p : problems) fail(p);
    if (!problems.empty()) return out;
    const std::string solution = levelplay::solutionFile(e.file);
    auto script = engine::ScriptedInput::load(solution, error);
    if (!script) {
        fail("no solution to play: " + error);
        return out;
    }
    levelplay::Run run(game, script);
    const long long limit = script->lastFrame() + kAfterScript;
    while (run.frame() < limit && run.step()) {
    }
    char line[256];
    std::snprintf(line, sizeof line, "out %s: %s at frame %d (%.2f s), %d/%d stars, closest approach %.2f (\"%s\")\n",
                  std::filesystem::path(e.file).filename().string().c_str(),
                  run.finished() ? "finish reached" : run.destroyed() ? "destroyed" : "finish not reached",
                  run.frame(), run.frame() * game.options().frameDt, run.stars(), run.totalStars(),
                  run.closestApproach(), run.closestObstacle().c_str());
    out += line;
    if (!run.finished())
        fail("the solution does not reach the finish (" + solution + ")");
    else if (run.stars() < run.totalStars())
        fail("the solution reaches the finish with " + std::to_string(run.stars()) + " of " +
             std::to_string(run.totalStars()) + " stars (" + solution + ")");
    else if (run.closestApproach() < levelplay::kMarginFloor) {
        std::snprintf(line, sizeof line, "the solution scrapes past \"%s\", %.3f world units away; a kept solution keeps %.2f clear (",
                      run.closestObstacle().c_str(), run.closestApproach(), levelplay::kMarginFloor);
        fail(line + solution + ")");
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string contentDir;
    std::set<int> only;
    levelplay::CommandLine args;
    args.option("--content", contentDir);
    args.option("--scene", only);
    if (!args.read(argc, argv)) {
        std::cerr << "usage: moonwake-prove [--content DIR] [--scene N]...\n";
        return 2;
    }
    auto opened = levelplay::openGameOrSay(contentDir);
    if (!opened) return 1;
    engine::Game& game = *opened;
    int levels = 0, failed = 0;
    for (const auto& e : game.scenes().entries()) {
        if (e.index < 2 || (!only.empty() && !only.count(e.index))) continue;
        ++levels;
        // Each level is played in a fresh copy of this process, as a fresh
        // `moonwake --headless` plays it: lines "out ..." and "err ...".
        const std::string played = levelplay::runAll({[&] { return prove(game, e); }}, 1)[0];
        std::istringstream lines(played);
        std::string line;
        bool any = false;
        while (std::getline(lines, line)) {
            any = true;
            if (line.rfind("out ", 0) == 0) {
                std::cout << line.substr(4) << "\n";
            } else {
                std::cerr << e.file << ": error: " << line.substr(4) << "\n";
                ++failed;
            }
        }
        if (!any) {
            std::cerr << e.file << ": error: the play ended without a word (a crash?)\n";
            ++failed;
        }
    }
    std::cout << levels << " levels played, " << failed << " problems\n";
    return failed ? 1 : 0;
}
