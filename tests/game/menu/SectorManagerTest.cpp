#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/menu/PlanetInMenu.h"
#include "game/menu/PlanetInMenuBaseClass.h"
#include "game/menu/SectorManager.h"
#include "game/menu/SectorManagerBaseClass.h"
#include "game/state/GameManager.h"
#include "tests/game/state/StateScenes.h"

namespace {

// The menu fixture on its own (no game manager): seven sectors, ten planets
// each, sector s at (100 s, 3 s) holding levels 2 + 10 s ... 11 + 10 s.
class SectorManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlanetInMenuBaseClass::currentIndex = 0;
        game = statetest::makeGame();
        statetest::load(*game, 1);
        ASSERT_EQ(GameManager::get(), nullptr);
    }
    SectorManager* sector(int index) {
        for (auto* s : game->world().findObjectsOfType<SectorManager>())
            if (s->sectorIndex == index) return s;
        return nullptr;
    }
    std::vector<PlanetInMenu*> autoSelected() {
        std::vector<PlanetInMenu*> out;
        for (auto* p : game->world().findObjectsOfType<PlanetInMenu>())
            if (p->isAutoSelected) out.push_back(p);
        return out;
    }
    engine::Vec3 camera() { return statetest::menuCameraTarget(*game); }
    std::unique_ptr<engine::Game> game;
};

TEST_F(SectorManagerTest, PlanetsAreTheChildrenInChildOrder) {
    for (int s = 0; s < 7; ++s) {
        SCOPED_TRACE(s);
        SectorManager* sm = sector(s);
        ASSERT_NE(sm, nullptr);
        ASSERT_EQ(sm->planets.size(), 10u);
        for (std::size_t k = 0; k < 10; ++k) {
            ASSERT_TRUE(sm->planets[k]);
            EXPECT_EQ(sm->planets[k].get(), sm->object().child(k));
            EXPECT_EQ(sm->planets[k]->getComponent<PlanetInMenu>()->levelIndex,
                      2 + 10 * s + static_cast<int>(k));
        }
    }
}

TEST_F(SectorManagerTest, ResetFlagClearsTheCountersAtTheNextSectorCreation) {
    SectorManagerBaseClass::numberOfCompletedPlanets = 12;
    SectorManagerBaseClass::currentSectorIndex = 4;
    SectorManagerBaseClass::resetVariables = false;
    statetest::load(*game, 1);
    EXPECT_EQ(SectorManagerBaseClass::numberOfCompletedPlanets, 12);
    EXPECT_EQ(SectorManagerBaseClass::currentSectorIndex, 0);

    SectorManagerBaseClass::resetVariables = true;
    statetest::load(*game, 1);
    EXPECT_EQ(SectorManagerBaseClass::numberOfCompletedPlanets, 0);
    EXPECT_FALSE(SectorManagerBaseClass::resetVariables);
    EXPECT_EQ(SectorManagerBaseClass::numberOfPlanets, 70) << "every marker of the seven sectors";
}

TEST_F(SectorManagerTest, SetCamPosCentresOnTheSectorsFirstPlanetAndPreselects) {
    // Every marker starts auto-selected; clear them to see which one the
    // preselection marks.
    EXPECT_EQ(autoSelected().size(), 70u);
    for (auto* p : game->world().findObjectsOfType<PlanetInMenu>()) p->isAutoSelected = false;
    SectorManagerBaseClass::setCamPos(3, 35);
    // The camera goes to the sector's first child, not to the chosen planet.
    EXPECT_FLOAT_EQ(camera().x, 300.0f);
    EXPECT_EQ(statetest::menuLevelToLoad(), 35);
    EXPECT_EQ(PlanetInMenuBaseClass::currentIndex, 35);
    auto marked = autoSelected();
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0]->levelIndex, 35);

    // -1: the play button gets -1, no marker is newly highlighted and the
    // selection keeps its value.
    SectorManagerBaseClass::setCamPos(6, -1);
    EXPECT_FLOAT_EQ(camera().x, 600.0f);
    EXPECT_EQ(statetest::menuLevelToLoad(), -1);
    EXPECT_EQ(PlanetInMenuBaseClass::currentIndex, 35);
    EXPECT_EQ(autoSelected().size(), 1u);

    // A level outside the sector moves the camera and selects, marks nothing.
    SectorManagerBaseClass::setCamPos(1, 50);
    EXPECT_FLOAT_EQ(camera().x, 100.0f);
    EXPECT_EQ(statetest::menuLevelToLoad(), 50);
    EXPECT_EQ(autoSelected().size(), 1u);

    // No sector has that number: nothing changes.
    SectorManagerBaseClass::setCamPos(9, 12);
    EXPECT_FLOAT_EQ(camera().x, 100.0f);
    EXPECT_EQ(statetest::menuLevelToLoad(), 50);
}

}  // namespace
