#pragma once
// Fixtures for the shop tests: the shop template in a small menu of its own
// (tests/game/shop/ShopFixture.json: a SHOP button and the shop), reached
// from the real intro so the game manager and its skins come along; the
// first level follows at index 2. Widgets are pressed where the layout put
// them, by their path.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "tests/game/screens/ScreenScenes.h"

namespace shoptest {

using screentest::Point;

// A file of this folder, as text.
inline std::string testFile(const std::string& name) {
    std::ifstream f(std::string(MOONWAKE_TEST_DATA) + "/" + name);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The intro's frame, then the fixture (or another scene's text), with `ep`
// EP in the save beforehand (-1 leaves the save as it is). Returns the game;
// the fixture's index is `shopScene`.
struct ShopGame {
    std::unique_ptr<engine::Game> game;
    int shopScene = -1;
    engine::World& world() { return game->world(); }
};

inline ShopGame openShopScene(engine::GameOptions o = {}, int ep = -1,
                              const std::string& scene = testFile("ShopFixture.json")) {
    ShopGame s;
    s.game = screentest::makeGame(o);
    if (ep >= 0) engine::store().setInt("cEP", ep);
    s.shopScene = s.game->addSceneText("Shop Fixture", scene);
    screentest::load(*s.game, screentest::kIntro);
    s.game->frame();
    screentest::load(*s.game, s.shopScene);
    s.game->frame();
    return s;
}

// The object at `path`, its first part a root's name; inactive ones too.
inline engine::Object* at(engine::World& w, const std::string& path) {
    const std::size_t slash = path.find('/');
    engine::Object* root = screentest::named(w, path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    return root->findChild(path.substr(slash + 1));
}

inline std::string shopPath(const std::string& inPanel) { return "Shop/Shop Panel/" + inPanel; }
inline std::string offerPath(const std::string& offer) {
    return shopPath("Window/Viewport/Row/" + offer);
}

// The centre of a widget on the logical screen, as the last layout left it.
inline Point centreOf(engine::World& w, const std::string& path) {
    engine::Object* o = at(w, path);
    EXPECT_TRUE(o) << path;
    if (!o) return {0, 0};
    auto* rl = o->getComponent<engine::RectLayout>();
    EXPECT_TRUE(rl) << path;
    const auto& r = rl->screenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
}

inline void press(ShopGame& s, const std::string& path) {
    screentest::click(*s.game, centreOf(s.world(), path));
}

inline std::string textAt(engine::World& w, const std::string& path) {
    engine::Object* o = at(w, path);
    auto* t = o ? o->getComponent<engine::Text>() : nullptr;
    return t ? t->getText() : "(no text at " + path + ")";
}

inline engine::Button* buttonAt(engine::World& w, const std::string& path) {
    engine::Object* o = at(w, path);
    return o ? o->getComponent<engine::Button>() : nullptr;
}

// Opens the shop with the fixture's SHOP button and lets it settle.
inline void openShop(ShopGame& s) {
    press(s, "Menu Canvas/Shop Button");
    s.game->frames(20);
}

}  // namespace shoptest
