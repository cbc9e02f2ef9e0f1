// moonwake-check [--content DIR]: loads every scene of the scene list and
// every template, printing each problem the loader finds, then checks what
// the loader cannot know of the game's scenes (below). Exit status 1 when
// anything is wrong.
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/app/Game.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/menu/PlanetInMenu.h"
#include "game/menu/SectorManager.h"
#include "game/registerGame.h"

namespace fs = std::filesystem;

namespace {

// A sector's planets are its children, each with its PlanetInMenu. A sector
// without any counts every one of its (no) levels as done, so the menu would
// take it, and with it the game, for completed.
int checkSectors(const engine::Object& o, const std::string& file) {
    int problems = 0;
    if (o.getComponent<SectorManager>()) {
        const std::string where = file + ": error: SectorManager on \"" + o.path() + "\": ";
        if (o.childCount() == 0) {
            std::cerr << where << "no planets (a sector needs its planet markers as children; "
                      << "an empty one reads as completed)\n";
            ++problems;
        }
        for (std::size_t i = 0; i < o.childCount(); ++i) {
            if (!o.child(i)->getComponent<PlanetInMenu>()) {
                std::cerr << where << "child \"" << o.child(i)->name()
                          << "\" is not a planet (it has no PlanetInMenu)\n";
                ++problems;
            }
        }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) problems += checkSectors(*o.child(i), file);
    return problems;
}

}  // namespace

int main(int argc, char** argv) {
    engine::GameOptions options;
    options.memoryStore = true;
    options.quiet = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--content" && i + 1 < argc) {
            options.contentDir = argv[++i];
        } else {
            std::cerr << "usage: moonwake-check [--content DIR]\n";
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
    int problems = 0, checked = 0;
    for (const auto& e : game.scenes().entries()) {
        ++checked;
        if (!engine::buildSceneFile(game.world(), e.file, error)) {
            std::cerr << error << "\n";
            ++problems;
        } else {
            int found = 0;
            for (const auto& root : game.world().stagedRoots())
                found += checkSectors(*root, e.file);
            if (found) ++problems;
        }
        game.world().discardStaged();
    }
    fs::path templates = fs::path(game.options().contentDir) / "templates";
    if (fs::is_directory(templates)) {
        for (const auto& f : fs::recursive_directory_iterator(templates)) {
            if (f.path().extension() != ".json") continue;
            ++checked;
            std::string rel = fs::relative(f.path(), game.options().contentDir).replace_extension().string();
            if (!engine::Assets::instance().load("template", rel, error)) {
                std::cerr << error << "\n";
                ++problems;
            }
        }
    }
    std::cout << checked << " files checked, " << problems << " with problems\n";
    return problems ? 1 : 0;
}
