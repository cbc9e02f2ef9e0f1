#pragma once
// Scene fixtures shared by the game-state and menu tests: a scene list in
// which index 0 carries the GameManager, index 1 is a menu with seven
// sectors of ten planets (sector s holds levels 2 + 10s ... 11 + 10s) and
// indices 2..71 are bare levels with a level-completed screen, off until a
// test shows it.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "game/menu/CameraSwipeMovement.h"
#include "game/menu/Menu.h"
#include "game/menu/registerMenu.h"
#include "game/screens/registerScreens.h"
#include "game/state/registerState.h"
#include "tests/support/HeadlessGame.h"

namespace statetest {

inline void registerAll() {
    registerState();
    registerMenu();
    registerScreens();
}

// The content root of the test program with process id `pid`.
inline std::filesystem::path contentDirOf(pid_t pid) {
    return std::filesystem::temp_directory_path() / ("moonwake-state-" + std::to_string(pid));
}

// Removes the content roots left by test programs that were killed (the
// save's crash test kills hundreds): a folder named for a process that is
// gone and holding only what ContentDir puts there. Anything else is left.
inline void removeLeftContentDirs() {
    namespace fs = std::filesystem;
    const std::string prefix = "moonwake-state-";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() ||
            name.size() > prefix.size() + 9 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name.substr(prefix.size())));
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // its program still runs
        std::error_code ours;
        if (!fs::is_directory(fs::symlink_status(e.path(), ours))) continue;
        bool onlyOurs = true;
        for (const auto& inside : fs::directory_iterator(e.path(), ours)) {
            const std::string n = inside.path().filename().string();
            const bool link = fs::is_symlink(inside.symlink_status(ours));
            if (!(n == "scenes" && inside.is_directory(ours) && !link) &&
                !((n == "templates" || n == "animations" || n == "settings.json") && link))
                onlyOurs = false;
        }
        if (onlyOurs && !ours) fs::remove_all(e.path(), ours);
    }
}

// A content root with an empty scene list, so the scenes a test adds as text
// take the indices 0, 1, 2, ...; they may name the game's own templates,
// animations and settings. Removed when the test program ends.
struct ContentDir {
    std::filesystem::path path;
    ContentDir() {
        namespace fs = std::filesystem;
        removeLeftContentDirs();
        path = contentDirOf(::getpid());
        // A folder left by an earlier run whose process had the same id
        // (one that was killed) would refuse the links made below.
        fs::remove_all(path);
        fs::create_directories(path / "scenes");
        for (const char* shared : {"templates", "animations", "settings.json"})
            fs::create_symlink(fs::path(MOONWAKE_CONTENT_DIR) / shared, path / shared);
        std::ofstream(path / "scenes" / "manifest.json") << R"({ "format": 1, "scenes": [] })";
    }
    ~ContentDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
inline std::string contentDir() {
    static ContentDir dir;
    return dir.path.string();
}

inline std::string managerScene() {
    std::string sounds;
    const char* names[][2] = {{"BackgroundMusicInMenu", "audio/music_menu"},
                              {"BackgroundMusic", "audio/music_level"},
                              {"Explosion", "audio/explosion"},
                              {"Finish", "audio/finish"},
                              {"Star", "audio/star"},
                              {"Sector Completed", "audio/sector_completed"}};
    for (int i = 0; i < 6; ++i) {
        if (i) sounds += ",";
        sounds += std::string(R"({ "name": ")") + names[i][0] + R"(", "volume": 0.5, "loop": )" +
                  (i < 2 ? "true" : "false") + R"(, "audioClip": ")" + names[i][1] + R"(" })";
    }
    std::string skins;
    for (int i = 0; i < 20; ++i) {
        if (i) skins += ",";
        skins += R"({ "image": "art/player/skin_)" + std::to_string(i) + R"(" })";
    }
    return R"({ "format": 1, "objects": [
      { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
        "components": [ { "type": "Camera" } ] },
      { "name": "GameManager", "components": [ { "type": "GameManager",
          "sounds": [ )" +
           sounds + R"( ], "skins": [ )" + skins + R"( ] } ] } ] })";
}

// Sector s sits at (100 s, 3 s); its planets are children 4 units apart. The
// file lists the sectors out of order on purpose. The camera drags between
// -1000 and 1000 and the menu has its controller, so setCamPos has a camera
// to place and a play button's level to set.
inline std::string menuScene() {
    std::string sectors;
    const int order[] = {3, 0, 6, 1, 5, 2, 4};
    for (int n = 0; n < 7; ++n) {
        int s = order[n];
        std::string planets;
        for (int k = 0; k < 10; ++k) {
            int level = 2 + 10 * s + k;
            if (k) planets += ",";
            planets += R"({ "name": "Planet )" + std::to_string(level) + R"(", "position": [)" +
                       std::to_string(4 * k) + R"(, 0],
                "components": [ { "type": "PlanetInMenu", "levelIndex": )" +
                       std::to_string(level) + " } ] }";
        }
        sectors += R"(, { "name": "Sector )" + std::to_string(s) + R"(", "position": [)" +
                   std::to_string(100 * s) + ", " + std::to_string(3 * s) + R"(],
            "components": [ { "type": "SectorManager", "sectorIndex": )" +
                   std::to_string(s) + R"( } ], "children": [ )" + planets + " ] }";
    }
    return R"({ "format": 1, "objects": [
      { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
        "components": [ { "type": "Camera" },
          { "type": "CameraSwipeMovement", "xLeftBorder": -1000, "xRightBorder": 1000 } ] },
      { "name": "Menu", "components": [ { "type": "Menu" } ] },
      { "name": "Tutorial", "children": [ { "name": "Tutorial Panel", "active": false } ] })" +
           sectors + " ] }";
}

inline std::string levelScene(const std::string& extraComponents = "") {
    return R"({ "format": 1, "objects": [
      { "name": "Level Completed", "active": false, "components": [ { "type": "LevelCompletedManager" } ] },
      { "name": "Level Logic", "components": [ )" +
           extraComponents + " ] } ] }";
}

// A headless game over that scene list, nothing loaded yet. Without a
// `dataDir` in the options the store lives in memory.
inline std::unique_ptr<engine::Game> makeGame(engine::GameOptions o = {},
                                              const std::string& levelExtra = "") {
    registerAll();
    o.contentDir = contentDir();
    auto g = testsupport::headlessGame(o, registerAll);
    g->addSceneText("Intro", managerScene());
    g->addSceneText("Menu", menuScene());
    std::string level = levelScene(levelExtra);
    for (int i = 2; i <= 71; ++i) g->addSceneText("Level " + std::to_string(i - 1), level);
    return g;
}

// Where the menu's camera is heading (it glides onto a sector's first planet)
// and the level the menu's play button would start.
inline engine::Vec3 menuCameraTarget(engine::Game& g) {
    auto* cam = g.world().findObjectOfType<CameraSwipeMovement>();
    return cam ? cam->target() : engine::Vec3{};
}
inline int menuLevelToLoad() { return Menu::instance ? Menu::instance->levelToLoad() : -100; }

// Loads a scene now (the hooks run inside) and plays one frame of it.
inline void load(engine::Game& g, int index) {
    std::string err;
    if (!g.loadScene(index, err)) throw std::runtime_error(err);
    g.frame();
}

}  // namespace statetest
