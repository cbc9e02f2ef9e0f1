// Stars with a game manager present: pending keys, hidden stars, numbering.
#include "game/flight/Star.h"

#include <gtest/gtest.h>

#include "engine/store/Store.h"
#include "game/flight/PlayerMovement.h"
#include "game/flight/StarsManager.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"
#include "tests/game/flight/FlightScenes.h"

using Kind = engine::PointerEvent::Kind;

namespace {

const char* manager = R"(, { "name": "GameManager", "components": [ { "type": "GameManager" } ] })";

std::string star(const std::string& name, float x, float y) {
    return R"(, { "name": ")" + name + R"(", "tag": "Star", "position": [)" + std::to_string(x) +
           ", " + std::to_string(y) + R"(],
        "components": [ { "type": "CircleCollider", "radius": 0.2, "isTrigger": true },
                        { "type": "Star", "particles": "templates/StarCollect" } ] })";
}

// Three stars up and away from the player, the first one reached by a drag,
// and a rock behind it.
std::string starLevel() {
    return flighttest::level({}, std::string(manager) + star("Star 0", 1.0f, 0) +
                                     star("Star 1", 0, 3.0f) + star("Star 2", 0, -3.0f) +
                                     R"(, { "name": "Rock", "tag": "Obstacle", "position": [2.2, 0],
          "components": [ { "type": "CircleCollider", "radius": 0.3 } ] },
        { "name": "Stars", "components": [ { "type": "StarsManager",
          "stars": ["Star 0", "Star 1", "Star 2"] } ] })");
}

void dragRight(engine::Game& g, float to) {
    flighttest::push(Kind::Down, {0, 0});
    g.frame();
    for (float x = 0.4f; x <= to + 1e-3f; x += 0.4f) {
        flighttest::push(Kind::Move, {x, 0});
        g.frame();
    }
    flighttest::push(Kind::Up, {to, 0});
    g.frame();
}

}  // namespace

TEST(Star, ACollectedStarCountsForNothingWhenTheRunEndsInDestruction) {
    auto g = flighttest::makeGame();
    const int scene = flighttest::loadText(*g, starLevel());
    g->frame();
    GameManager* gm = GameManager::get();
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->currentIndex(), scene);
    auto* stars = g->world().findObjectOfType<StarsManager>();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getNumberOfActiveStars(), 3);

    dragRight(*g, 2.4f);  // through star 0 and into the rock
    g->frames(30);
    EXPECT_EQ(g->world().find("Player"), nullptr) << "the rock ended the run";
    EXPECT_EQ(g->world().find("Star 0"), nullptr) << "collected";
    EXPECT_EQ(stars->getNumberOfActiveStars(), 2);
    EXPECT_EQ(flighttest::countNamed(g->world(), "StarCollect"), 1);

    // The retry: the same scene again. Nothing was stored, the star is back.
    std::string err;
    ASSERT_TRUE(g->loadScene(scene, err)) << err;
    g->frames(2);
    EXPECT_FALSE(engine::store().has(FileNames::planetStar(scene, 0)));
    EXPECT_EQ(engine::store().getInt("cEP"), 0);
    ASSERT_NE(g->world().find("Star 0"), nullptr);
    EXPECT_EQ(g->world().findObjectOfType<StarsManager>()->getNumberOfActiveStars(), 3);
    // Had the run been completed, the pending key would have been the one
    // saved (the level-completed screen calls saveStars).
    dragRight(*g, 1.2f);
    g->frames(10);
    ASSERT_EQ(g->world().find("Star 0"), nullptr);
    GameManager::get()->saveStars();
    EXPECT_EQ(engine::store().getInt(FileNames::planetStar(scene, 0)), 1);
}

TEST(Star, StarsOfAnEarlierCompletedRunStartHiddenAndTheOthersAreNumbered) {
    auto g = flighttest::makeGame();
    // The fixture scene's index is known only once it is added; add it twice
    // (loading the first copy makes the manager) and mark stars of the second.
    flighttest::loadText(*g, starLevel());
    const int scene = g->addSceneText("Stars again", starLevel());
    engine::store().setInt(FileNames::planetStar(scene, 0), 1);
    engine::store().setInt(FileNames::planetStar(scene, 2), 1);
    std::string err;
    ASSERT_TRUE(g->loadScene(scene, err)) << err;
    g->frame();
    auto* stars = g->world().findObjectOfType<StarsManager>();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getNumberOfActiveStars(), 1);
    EXPECT_EQ(g->world().find("Star 0"), nullptr);
    EXPECT_EQ(g->world().find("Star 2"), nullptr);
    engine::Object* visible = g->world().find("Star 1");
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->getComponent<Star>()->starIndex(), 1);

    // Collect it: its own key goes pending, and then none are left.
    visible->getComponent<Star>()->thisStarIsCollected();
    g->frame();
    EXPECT_EQ(stars->getNumberOfActiveStars(), 0);
    GameManager::get()->saveStars();
    EXPECT_EQ(engine::store().getInt(FileNames::planetStar(scene, 1)), 1);
}

// A star pays once: touched by the planet and a moon in the same physics
// step, or collected twice through a scene binding before its removal takes
// effect, it hands over one key and makes one effect.
TEST(Star, AStarTouchedTwiceBeforeItGoesPaysOnce) {
    struct Case {
        const char* name;
        bool byContact;
    };
    for (const Case c : {Case{"planet and moon in one step", true}, Case{"two direct calls", false}}) {
        SCOPED_TRACE(c.name);
        auto g = flighttest::makeGame();
        flighttest::PlayerSetup p;
        p.moons = R"({ "name": "Moon 1", "tag": "Moon", "position": [0.8, 0],
                       "components": [ { "type": "CircleCollider", "radius": 0.15 } ] })";
        // Overlapping both the planet and its moon from the start, or far away.
        const float x = c.byContact ? 0.4f : 0.0f;
        const float y = c.byContact ? 0.0f : 4.0f;
        const int scene = flighttest::loadText(
            *g, flighttest::level(p, std::string(manager) + R"(, { "name": "Star 0", "tag": "Star",
                "position": [)" + std::to_string(x) + ", " + std::to_string(y) + R"(],
                "components": [ { "type": "CircleCollider", "radius": 0.6, "isTrigger": true },
                                { "type": "Star", "particles": "templates/StarCollect" } ] })"));
        if (!c.byContact) {
            Star* s = g->world().find("Star 0")->getComponent<Star>();
            s->thisStarIsCollected();
            s->thisStarIsCollected();
        }
        g->frames(2);
        EXPECT_EQ(g->world().find("Star 0"), nullptr);
        EXPECT_EQ(flighttest::countNamed(g->world(), "StarCollect"), 1);
        GameManager::get()->saveStars();
        EXPECT_EQ(engine::store().getInt(FileNames::planetStar(scene, 0)), 1);
        EXPECT_EQ(engine::store().getInt("cEP"), 1);
    }
}
