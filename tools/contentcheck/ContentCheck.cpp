// moonwake-check [--content DIR]: loads every scene of the scene list and
// every template, printing each problem the loader finds, then checks what
// the loader cannot know of the game's scenes (below), and that every JSON
// file of the content is written in the one layout (engine/scene/JsonLayout.h).
// Exit status 1 when anything is wrong.
// moonwake-check --format FILE...: rewrites each file in that layout.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/app/Game.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ContentJson.h"
#include "engine/scene/JsonLayout.h"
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

// Rewrites `file` in the canonical layout; the file is replaced whole (a
// copy written beside it, then renamed over it), so a failure leaves it as
// it was.
bool formatFile(const std::string& file) {
    std::string text, laid, error;
    if (!engine::readTextFile(file, text, error) || !engine::layoutJson(file, text, laid, error)) {
        std::cerr << error << "\n";
        return false;
    }
    if (laid == text) return true;
    const std::string tmp = file + ".format-tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << laid;
        out.close();
        if (!out) {
            std::cerr << file << ": error: cannot write " << tmp << "\n";
            std::remove(tmp.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) {
        std::cerr << file << ": error: cannot replace the file: " << ec.message() << "\n";
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// Every JSON file under the content folder that is not in the canonical
// layout, one line each. Files that do not parse are the loader's to report.
int checkLayout(const fs::path& content) {
    int problems = 0;
    std::vector<fs::path> files;
    for (const auto& f : fs::recursive_directory_iterator(content))
        if (f.is_regular_file() && f.path().extension() == ".json") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::string text, laid, error;
        if (!engine::readTextFile(f.string(), text, error) ||
            !engine::layoutJson(f.string(), text, laid, error))
            continue;
        if (laid != text) {
            std::cerr << f.string() << ": error: not in the content layout; "
                      << "`moonwake-check --format " << f.string() << "` rewrites it\n";
            ++problems;
        }
    }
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
        } else if (a == "--format" && i + 1 < argc) {
            bool ok = true;
            for (int k = i + 1; k < argc; ++k) ok = formatFile(argv[k]) && ok;
            return ok ? 0 : 1;
        } else {
            std::cerr << "usage: moonwake-check [--content DIR] | --format FILE...\n";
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
    problems += checkLayout(game.options().contentDir);
    std::cout << checked << " files checked, " << problems << " with problems\n";
    return problems ? 1 : 0;
}
