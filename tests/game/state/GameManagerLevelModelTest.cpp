// The level and sector model of GameManager, driven through a menu scene of
// seven sectors (0..6, ten levels each, 2..71) listed out of order.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Camera.h"
#include "engine/store/Store.h"
#include "game/menu/PlanetInMenuBaseClass.h"
#include "game/menu/SectorManagerBaseClass.h"
#include "game/screens/LevelCompletedManager.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"
#include "tests/game/state/StateScenes.h"

namespace {

std::vector<int> levels(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void complete(const std::vector<int>& ls) {
    for (int l : ls) engine::store().setInt(FileNames::planet(l), 1);
}

class LevelModel : public ::testing::Test {
protected:
    void SetUp() override { restart({}, false); }
    // A new run: a fresh store holding `completed` (and "apau" when
    // `allUnlocked`) before scene 0 creates the manager.
    void restart(const std::vector<int>& completed, bool allUnlocked) {
        // The old run goes first, so its manager is gone when the new one is made.
        game.reset();
        game = statetest::makeGame();
        complete(completed);
        if (allUnlocked) engine::store().setInt(FileNames::allPlanetsAreUnlocked, 1);
        statetest::load(*game, 0);
        gm = GameManager::get();
        ASSERT_NE(gm, nullptr);
    }
    std::unique_ptr<engine::Game> game;
    GameManager* gm = nullptr;
};

TEST_F(LevelModel, BeforeTheFirstMenuLoadThereIsNoTable) {
    EXPECT_FALSE(gm->hasSectorTable());
    EXPECT_EQ(gm->getIndexesInSector(5), nullptr);
    EXPECT_EQ(gm->currentIndex(), 0);
    gm->checkIsGameCompleted();
    EXPECT_FALSE(gm->isGameCompleted);
}

TEST_F(LevelModel, TheTableFollowsSectorNumbersWhateverTheSceneOrder) {
    statetest::load(*game, 1);
    ASSERT_EQ(gm->sectorTable().size(), 7u);
    for (int s = 0; s < 7; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(gm->sectorTable()[s]->sectorIndex, s);
        EXPECT_EQ(gm->sectorTable()[s]->planetsIndexes, levels(2 + 10 * s, 11 + 10 * s));
    }
    EXPECT_EQ(gm->numberOfPlanets, 70);
    EXPECT_EQ(gm->getMaxSectorIndex(), 6);
    // The shared list of the sector holding a level; a level no sector holds
    // answers with the first sector.
    std::vector<int>* list = gm->getIndexesInSector(35);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->front(), 32);
    EXPECT_EQ(list, gm->getIndexesInSector(32));
    EXPECT_EQ(gm->getIndexesInSector(500)->front(), 2);
}

// Where the menu opens for a given progress.
struct OpenCase {
    const char* name;
    std::vector<int> completed;
    int preselected;       // the menu's level to load
    int currentIndex;      // GameManager::currentIndex afterwards
    int sectorPosition;    // currentSectorIndexInSectorInfos
    int cameraSector;      // the camera sits on this sector's first planet
    int completedPlanets;  // numberOfCompletedPlanets
    bool gameCompleted;
};

const OpenCase openCases[] = {
    {"fresh progress opens on level 2", {}, 2, 2, 0, 0, 0, false},
    {"a hole in sector 0 comes first", levels(2, 4) + levels(6, 12), 5, 5, 0, 0, 9, false},
    {"sector 0 done opens sector 1", levels(2, 11), 12, 12, 1, 1, 10, false},
    {"levels below the sector count unread", levels(2, 30) + std::vector<int>{35}, 31, 31, 2, 2, 29,
     false},
    {"last level open", levels(2, 70), 71, 71, 6, 6, 69, false},
    {"every level completed", levels(2, 71), -1, 62, 6, 6, 70, true},
};

TEST_F(LevelModel, MenuOpensOnTheFirstOpenLevel) {
    for (const auto& c : openCases) {
        SCOPED_TRACE(c.name);
        restart(c.completed, false);
        statetest::load(*game, 1);
        EXPECT_EQ(statetest::menuLevelToLoad(), c.preselected);
        EXPECT_EQ(gm->currentIndex(), c.currentIndex);
        EXPECT_EQ(gm->currentSectorIndexInSectorInfos, c.sectorPosition);
        EXPECT_EQ(gm->numberOfCompletedPlanets, c.completedPlanets);
        EXPECT_EQ(gm->isGameCompleted, c.gameCompleted);
        EXPECT_FLOAT_EQ(statetest::menuCameraTarget(*game).x, 100.0f * c.cameraSector);
        if (c.preselected > 0) {
            EXPECT_EQ(PlanetInMenuBaseClass::currentIndex, c.preselected);
        }
    }
}

TEST_F(LevelModel, FreshProgressMakesLevel2TheFirstGame) {
    statetest::load(*game, 1);
    statetest::load(*game, 2);
    EXPECT_TRUE(gm->isThisFirstGame());
    statetest::load(*game, 3);
    EXPECT_FALSE(gm->isThisFirstGame());
}

// A level is played after the menu opened, stored as completed (as the
// level-completed screen does first), and the screen asks for the next one.
struct NextCase {
    const char* name;
    std::vector<int> completedBeforeMenu;
    bool allUnlocked;
    int played;
    int next;
    bool nextLevelIsAvailable;
    bool lastLevel;
};

const NextCase nextCases[] = {
    {"an earlier open level comes first", {2, 3, 5}, false, 6, 4, true, false},
    {"then the next open level above", levels(2, 4), false, 5, 6, true, false},
    {"sector done, next sector open", levels(2, 10), false, 11, 12, false, false},
    {"sector done, next sector's first level done", levels(2, 10) + std::vector<int>{12}, false, 11,
     12, true, false},
    {"sector 5 done, sector 6 is the last record", levels(2, 60), false, 61, 62, false, false},
    // s + 1 < length, not s < length: the last record clears the flag even
    // when its first level is done.
    {"sector 5 done, the last record's first level done", levels(2, 60) + std::vector<int>{62},
     false, 61, 62, false, false},
    // The sector after the last one is the first: its level 2 is done, so
    // L + 1 comes back and the flag stays (the screen tests isThisLastLevel).
    {"the very last level", levels(2, 70), false, 71, 72, true, true},
    {"a level of another sector is judged by the menu's sector", {}, false, 30, 2, true, false},
    {"all unlocked: L + 1", {}, true, 30, 31, true, false},
    {"all unlocked: L + 1 after 71", {}, true, 71, 72, true, false},
};

TEST_F(LevelModel, NextLevelAfterACompletion) {
    for (const auto& c : nextCases) {
        SCOPED_TRACE(c.name);
        restart(c.completedBeforeMenu, c.allUnlocked);
        // The manager reads "apau" when it is created.
        EXPECT_EQ(gm->allPlanetsAreUnlocked, c.allUnlocked);

        statetest::load(*game, 1);
        statetest::load(*game, c.played);
        ASSERT_EQ(gm->currentIndex(), c.played);
        gm->saveLevelCompletion();
        EXPECT_EQ(engine::store().getInt(FileNames::planet(c.played)), 1);
        EXPECT_EQ(gm->isThisLastLevel(), c.lastLevel);
        // The screen shown, as the finish shows it, asks the model itself.
        auto* screen = game->world().findObjectOfType<LevelCompletedManager>(true);
        ASSERT_NE(screen, nullptr);
        screen->object().setActive(true);
        EXPECT_EQ(screen->nextLevel(), c.next);
        EXPECT_EQ(screen->nextLevelIsAvailable, c.nextLevelIsAvailable);
        EXPECT_EQ(gm->getNextLevelIndex(), c.next);
    }
}

TEST_F(LevelModel, TheGameCountsAsCompletedOnlyWithTheLastSectorDone) {
    complete(levels(2, 70));
    statetest::load(*game, 1);
    statetest::load(*game, 71);
    EXPECT_FALSE(gm->isGameCompleted);
    gm->saveLevelCompletion();
    EXPECT_TRUE(gm->isCurrentSectorCompleted());
    gm->checkIsGameCompleted();
    EXPECT_TRUE(gm->isGameCompleted);
    // The next menu load counts everything, then confirms the game completed.
    statetest::load(*game, 1);
    EXPECT_EQ(gm->numberOfCompletedPlanets, 70);
    EXPECT_TRUE(gm->isGameCompleted);
    EXPECT_EQ(gm->currentIndex(), 62);
}

}  // namespace
