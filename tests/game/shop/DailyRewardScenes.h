#pragma once
// Fixtures for the daily-reward tests: a headless game whose scene 0 is a
// game manager with twenty skins, scene 1 a menu holding the real
// "Daily Rewards Landscape" template, a DAILY REWARDS button and the
// "timeToReward" text (tests/game/shop/scenes/DailyRewardsMenu.json), and
// scene 2 an empty level. Templates, animations and settings are the real
// ones. The clock is a fakes::TestClock the test moves. Tests of the game's
// own menu use the screens' fixture (screentest::makeGame).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "game/shop/registerShop.h"
#include "tests/game/state/StateScenes.h"
#include "tests/support/HeadlessGame.h"

namespace dailytest {

constexpr int kIntro = 0;
constexpr int kMenu = 1;
constexpr int kLevel = 2;

inline std::string menuScene() {
    std::ifstream in(std::string(MOONWAKE_TEST_DATA) + "/scenes/DailyRewardsMenu.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void registerAll() {
    statetest::registerAll();
    registerShop();
}

// Nothing loaded yet. Without a `dataDir` the store lives in memory.
inline std::unique_ptr<engine::Game> makeGame(engine::GameOptions o = {}) {
    // Registered here as well: a test program runs the game's registration
    // once, and another module's fixture may have run its own first.
    registerAll();
    o.contentDir = statetest::contentDir();
    auto g = testsupport::headlessGame(o, registerAll);
    g->addSceneText("Intro", statetest::managerScene());
    g->addSceneText("Menu", menuScene());
    g->addSceneText("Level 1", R"({ "format": 1, "objects": [
        { "name": "Main Camera", "tag": "MainCamera", "components": [ { "type": "Camera" } ] } ] })");
    return g;
}

// Loads a scene now and plays one frame of it (the calendar's first frame).
inline void load(engine::Game& g, int index) {
    std::string err;
    ASSERT_TRUE(g.loadScene(index, err)) << err;
    g.frame();
}

// As the game starts: the intro with the game manager, then the menu.
inline std::unique_ptr<engine::Game> openMenu(engine::GameOptions o = {}) {
    auto g = makeGame(o);
    load(*g, kIntro);
    load(*g, kMenu);
    return g;
}

// Any object at that path, active or not ("Daily Rewards Landscape/Window").
inline engine::Object* at(engine::World& w, const std::string& path) {
    const auto slash = path.find('/');
    const std::string root = path.substr(0, slash);
    engine::Object* found = nullptr;
    w.walk(true, [&](engine::Object& o) {
        if (o.parent() || o.name() != root) return true;
        found = &o;
        return false;
    });
    if (!found || slash == std::string::npos) return found;
    return found->findChild(path.substr(slash + 1));
}

// A tap on the middle of an object's rectangle as laid out now; a click
// takes two frames (down, then up).
inline void click(engine::Game& g, engine::Object* o) {
    ASSERT_NE(o, nullptr);
    engine::Canvas::forceUpdateCanvases();
    auto* rect = o->getComponent<engine::RectLayout>();
    ASSERT_NE(rect, nullptr);
    const auto& r = rect->screenRect();
    std::string err;
    auto s = engine::ScriptedInput::parse(
        "0 tap " + std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2) + "\n",
        "test input", err);
    ASSERT_TRUE(s) << err;
    g.input()->setScript(s);
    g.frames(2);
}

}  // namespace dailytest
