#pragma once
// Fixtures for the screen tests: the real content played headless at 60
// frames a second, started from the intro as the game starts, with pointer
// input and advert outcomes scripted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/registerPhysics.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/boosters/registerBoosters.h"
#include "game/flight/registerFlight.h"
#include "game/hazards/registerHazards.h"
#include "game/menu/registerMenu.h"
#include "game/screens/InGameCanvas.h"
#include "game/screens/SceneLoadingManager.h"
#include "game/screens/registerScreens.h"
#include "game/shop/registerShop.h"
#include "game/state/registerState.h"
#include "tests/support/FirstLevelRoute.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TempFolder.h"

namespace screentest {

inline void registerAll() {
    engine::registerPhysics();
    registerState();
    registerFlight();
    registerHazards();
    registerBoosters();
    registerScreens();
    registerMenu();
    registerShop();
}

constexpr int kIntro = 0;
constexpr int kMenu = 1;
constexpr int kLevel = 2;

// In memory unless the test keeps a save on disk (to start the game again).
inline std::unique_ptr<engine::Game> makeGame(engine::GameOptions o = {}) {
    // The game's registration runs once per process; a test program that
    // also uses another module's fixtures may have run theirs first, so
    // these types are registered here as well (registering is idempotent).
    registerAll();
    return testsupport::headlessGame(o, registerAll);
}

inline void load(engine::Game& g, int index) {
    std::string err;
    ASSERT_TRUE(g.loadScene(index, err)) << err;
}

// The intro first, as at app start, so the game manager comes along; then
// `index` loaded straight away (as the intro's PLAY does, with no cover).
inline std::unique_ptr<engine::Game> openFromIntro(int index = kLevel, engine::GameOptions o = {}) {
    auto g = makeGame(o);
    load(*g, kIntro);
    g->frame();
    if (index != kIntro) load(*g, index);
    return g;
}

// Where the screens' buttons are, in logical pixels (y up), as the
// templates lay them out.
struct Point {
    float x, y;
};
constexpr Point kNewGame{960, 210};         // the intro's NEW GAME, alone: nothing to resume
constexpr Point kResumeGame{615, 210};      // the intro's RESUME, once a game has been started,
constexpr Point kNewGameBeside{1305, 210};  // with NEW GAME beside it
constexpr Point kPauseButton{100, 984};     // the HUD, top left
constexpr Point kResume{960, 515};          // the pause screen
constexpr Point kPauseRetry{775, 305};
constexpr Point kPauseMenu{1145, 305};

// Pointer input from now on, in the script format of docs/input-script.md.
inline void script(engine::Game& g, const std::string& text) {
    std::string err;
    auto s = engine::ScriptedInput::parse(text, "test input", err);
    ASSERT_TRUE(s) << err;
    g.input()->setScript(s);
}
inline void tap(engine::Game& g, Point p) {
    script(g, "0 tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");
}
// A tap takes two frames: down, then up (the click).
inline void click(engine::Game& g, Point p) {
    tap(g, p);
    g.frames(2);
}
// A key or pad press (a script line without its frame, "key enter") and
// the frame after it.
inline void press(engine::Game& g, const std::string& what) {
    script(g, "0 " + what + "\n");
    g.frames(2);
}
// The name of the button the keys are on, "-" while the highlight is hidden.
inline std::string focusedButton(engine::Game& g) {
    auto* ui = g.world().system<engine::UiSystem>();
    if (!ui || !ui->focus().highlightShown()) return "-";
    return ui->focus().focused()->object().name();
}

// Any object of that name, active or not.
inline engine::Object* named(engine::World& w, const std::string& name) {
    engine::Object* found = nullptr;
    w.walk(true, [&](engine::Object& o) {
        if (o.name() != name) return true;
        found = &o;
        return false;
    });
    return found;
}

// Frames until `done` holds, at most `limit`; the number run, or -1.
template <class F>
int framesUntil(engine::Game& g, int limit, F done) {
    for (int i = 1; i <= limit; ++i) {
        g.frame();
        if (done()) return i;
    }
    return -1;
}

// Flies the route from the level's first frame to the finish; the frames it took.
inline int flyToTheFinish(engine::Game& g) {
    script(g, testsupport::kFirstLevelWin);
    engine::World& w = g.world();
    return framesUntil(g, 400, [&] {
        engine::Object* screen = named(w, "levelCompletedCanvas");
        return screen && screen->activeSelf();
    });
}

// A whole game made of the first level: a content folder whose scene list
// is the real intro, a menu with seven sectors of ten planets (sector s
// holds levels 2 + 10 s ... 11 + 10 s) and the settings panel (hidden, as
// the menu's settings button finds it), and the first level's file at every
// index 2..71; templates, animations and settings are the real ones.
// Removed when the test program ends.
//
// `introWaits` turns the intro's automatic resume off: a started game then
// waits there with its resume button.
struct GameContent {
    testsupport::TempFolder folder{"moonwake-screens"};
    const std::filesystem::path& path = folder.path();
    explicit GameContent(bool introWaits = false) {
        namespace fs = std::filesystem;
        const fs::path real = MOONWAKE_CONTENT_DIR;
        fs::create_directories(path / "scenes");
        for (const char* shared : {"templates", "animations", "settings.json"})
            fs::create_symlink(real / shared, path / shared);
        fs::path intro = real / "scenes" / "intro.json";
        if (introWaits) {
            std::ifstream in(intro);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            const std::string manager = R"("type": "Intro_ResumeManager",)";
            const auto at = text.find(manager);
            EXPECT_NE(at, std::string::npos) << "the intro's Intro_ResumeManager";
            if (at != std::string::npos)
                text.insert(at + manager.size(), R"( "doNotAutoResume": true,)");
            intro = path / "scenes" / "intro.json";
            std::ofstream(intro) << text;
        }
        std::string list =
            R"({ "format": 1, "scenes": [ { "index": 0, "name": "Intro", "file": ")" +
            intro.string() + R"(" },
            { "index": 1, "name": "Menu", "file": "menu.json" })";
        for (int i = 2; i <= 71; ++i)
            list += R"(, { "index": )" + std::to_string(i) + R"(, "name": "Level )" +
                    std::to_string(i - 1) + R"(", "file": ")" +
                    (real / "scenes" / "level_01.json").string() + R"(" })";
        std::ofstream(path / "scenes" / "manifest.json") << list << " ] }";
        std::string sectors;
        for (int sector = 0; sector < 7; ++sector) {
            std::string planets;
            for (int k = 0; k < 10; ++k) {
                const int level = 2 + 10 * sector + k;
                planets += std::string(k ? "," : "") + R"({ "name": "Planet )" +
                           std::to_string(level) +
                           R"(", "components": [ { "type": "PlanetInMenu", "levelIndex": )" +
                           std::to_string(level) + " } ] }";
            }
            sectors += R"(, { "name": "Sector )" + std::to_string(sector) +
                       R"(", "components": [ { "type": "SectorManager", "sectorIndex": )" +
                       std::to_string(sector) + R"( } ], "children": [ )" + planets + " ] }";
        }
        std::ofstream(path / "scenes" / "menu.json") << R"({ "format": 1, "objects": [
            { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
              "components": [ { "type": "Camera" } ] },
            { "name": "Loading Canvas", "template": "templates/LoadingCanvas" },
            { "name": "Settings Panel", "template": "templates/SettingsPanel" })"
                                                     << sectors << " ] }";
    }
};
inline std::string gameContent() {
    static GameContent content;
    return content.path.string();
}
inline std::string gameContentWhoseIntroWaits() {
    static GameContent content(true);
    return content.path.string();
}

// That game from the intro, through the menu (which builds the sector
// table and picks its sector from the levels completed beforehand), into
// `level`, loaded as the menu's play button would. `flags` are store keys
// set to 1 before the intro: "planet5" completes level 5.
inline std::unique_ptr<engine::Game> openLevelOfGame(int level,
                                                     const std::vector<std::string>& flags = {},
                                                     engine::GameOptions o = {}) {
    o.contentDir = gameContent();
    auto g = makeGame(o);
    for (const std::string& key : flags) engine::store().setInt(key, 1);
    load(*g, kIntro);
    g->frame();
    load(*g, kMenu);
    g->frame();
    load(*g, level);
    g->frame();
    return g;
}
inline std::vector<std::string> completedLevels(int from, int to) {
    std::vector<std::string> out;
    for (int l = from; l <= to; ++l) out.push_back("planet" + std::to_string(l));
    return out;
}

// The menu's welcome panel, shown on every menu visit of a fresh save, and
// level 1's planet, on which the menu opens then (the map's first planet
// stands at the middle of the screen, a little below it).
constexpr Point kTutorialOk{960, 320};
constexpr Point kFirstPlanet{960, 510};

// In the menu: its welcome panel closed, if it shows.
inline void closeWelcomePanel(engine::Game& g) {
    if (g.world().find("Tutorial Panel")) click(g, kTutorialOk);
}
// In the menu: level 1's planet tapped twice from the next frame on (a
// double tap starts it). The level loads at the end of the
// `kFramesFromDoubleTapToLevel`-th frame.
inline void doubleTapFirstPlanet(engine::Game& g) {
    script(g, "0 tap " + std::to_string(kFirstPlanet.x) + " " + std::to_string(kFirstPlanet.y) +
                  "\n4 tap " + std::to_string(kFirstPlanet.x) + " " +
                  std::to_string(kFirstPlanet.y) + "\n");
}
constexpr int kFramesFromDoubleTapToLevel = 67;

// As a player starts: the intro, the first level asked of its loader (as
// the menu's play asks, before any level has been chosen in the run: no
// cover), and the level's first second, after which its fade has freed the
// player and started the timer.
inline std::unique_ptr<engine::Game> playFromTitle(engine::GameOptions o = {}) {
    auto g = openFromIntro(kIntro, o);
    EXPECT_TRUE(requestScene(kLevel));
    EXPECT_GT(framesUntil(*g, 10, [&] { return g->world().sceneIndex() == kLevel; }), 0);
    EXPECT_GT(framesUntil(*g, 90,
                          [&] {
                              InGameCanvas* hud = InGameCanvas::firstActive();
                              return hud && hud->countTime;
                          }),
              0);
    return g;
}

}  // namespace screentest
