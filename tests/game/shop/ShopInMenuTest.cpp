// The shop in the galaxy menu: the SHOP button opens it, and while it is
// shown neither a drag moves the map nor a tap chooses the planet behind it.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateFormat.h"
#include "engine/render/Camera.h"
#include "tests/game/shop/ShopScenes.h"

using namespace shoptest;

namespace {

const std::string kPanel = "Menu Canvas/ShopAnchor/Shop/Shop Panel";

Point onScreen(engine::World& w, const std::string& path) {
    engine::Object* o = at(w, path);
    EXPECT_TRUE(o) << path;
    const engine::Vec3 s = engine::Camera::main()->worldToScreen(o->transform().position());
    return {s.x, s.y};
}

void doubleTap(engine::Game& g, Point p) {
    const std::string xy = std::to_string(p.x) + " " + std::to_string(p.y);
    screentest::script(g, "0 tap " + xy + "\n6 tap " + xy + "\n");
}

// A player who has been here before (no tutorial over the map), with
// today's daily reward already claimed so its window does not open over the
// menu by itself, half a second into the menu.
std::unique_ptr<engine::Game> returningPlayersMenu() {
    auto g = screentest::makeGame();
    engine::store().setInt("gHBS", 1);
    engine::store().setInt("LastReward", 1);
    engine::store().setString("LastRewardTime",
                              engine::platform::formatRoundTrip(engine::platform::clock().now()));
    screentest::load(*g, screentest::kIntro);
    g->frame();
    screentest::load(*g, screentest::kMenu);
    g->frames(30);
    return g;
}

}  // namespace

TEST(ShopInMenu, TheShopOpensFromTheMenuAndHoldsTheMapStillWhileShown) {
    auto g = returningPlayersMenu();
    engine::World& w = g->world();
    const Point planet = onScreen(w, "Sectors/Sector 1/Planets/Planet 1");
    engine::Transform& camera = engine::Camera::main()->object().transform();

    screentest::click(*g, centreOf(w, "Menu Canvas/Shop Button"));
    g->frames(20);
    ASSERT_TRUE(at(w, kPanel)->activeInHierarchy());
    EXPECT_EQ(engine::Input::current().uiPressBlockHolds(), 1) << "the shop holds the block, once";

    // A drag across the shop moves its row, not the map.
    const float cameraX = camera.position().x;
    screentest::script(*g, "0 drag 20 1400 540 700 540\n");
    g->frames(60);
    EXPECT_FLOAT_EQ(camera.position().x, cameraX);

    // Two taps on the shop over the first planet choose nothing.
    doubleTap(*g, planet);
    g->frames(90);
    EXPECT_EQ(w.sceneIndex(), screentest::kMenu);

    // Closed, the same two taps fly to the first level.
    screentest::click(*g, centreOf(w, kPanel + "/Window/Close"));
    g->frames(5);
    ASSERT_FALSE(at(w, kPanel)->activeInHierarchy());
    EXPECT_EQ(engine::Input::current().uiPressBlockHolds(), 0);
    doubleTap(*g, planet);
    EXPECT_GT(
        screentest::framesUntil(*g, 150, [&] { return w.sceneIndex() == screentest::kLevel; }), 0);
}

// A menu left with the shop open gives the block back: the level's presses
// are not filtered by a panel that is gone.
TEST(ShopInMenu, LeavingTheMenuWithTheShopOpenGivesTheBlockBack) {
    auto g = returningPlayersMenu();
    engine::World& w = g->world();
    screentest::click(*g, centreOf(w, "Menu Canvas/Shop Button"));
    g->frames(20);
    ASSERT_TRUE(at(w, kPanel)->activeInHierarchy());
    ASSERT_EQ(engine::Input::current().uiPressBlockHolds(), 1);
    screentest::load(*g, screentest::kLevel);
    g->frame();
    EXPECT_EQ(engine::Input::current().uiPressBlockHolds(), 0);
}
