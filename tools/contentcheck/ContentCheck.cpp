// moonwake-check [--content DIR]: loads every scene of the scene list and
// every template, printing each problem the loader finds. Exit status 1 when
// anything is wrong.
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/app/Game.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/registerGame.h"

namespace fs = std::filesystem;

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
