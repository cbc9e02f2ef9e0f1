// The level-completed screen: reached by flying the first level to its
// finish, and shown directly (as the finish does) in a game of 70 levels for
// the rules that depend on progress.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/NumberFormat.h"
#include "engine/platform/SimulatedAdverts.h"
#include "engine/render/Animator.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/flight/PlayerMovement.h"
#include "game/screens/InGameCanvas.h"
#include "game/screens/LevelCompletedManager.h"
#include "game/shop/ShopManager.h"
#include "game/state/GameManager.h"
#include "tests/fakes/FakeUrlOpener.h"
#include "tests/game/screens/ScreenScenes.h"

using namespace screentest;

namespace {

// The screen's buttons once its panel has popped up.
constexpr Point kRetry{515, 355};
constexpr Point kMenuButton{665, 355};
constexpr Point kShop{815, 355};
constexpr Point kRate{965, 355};
constexpr Point kNext{1280, 355};

engine::Object* screenObject(engine::World& w) { return named(w, "levelCompletedCanvas"); }
LevelCompletedManager* screen(engine::World& w) {
    return screenObject(w)->getComponent<LevelCompletedManager>();
}

bool shown(const engine::Ref<engine::Object>& o) { return o && o->activeSelf(); }
bool shown(const engine::Ref<engine::Text>& t) { return t && t->object().activeSelf(); }
bool shown(const engine::Ref<engine::Button>& b) { return b && b->object().activeSelf(); }

int starsShown(LevelCompletedManager& m) {
    int n = 0;
    for (const auto& s : m.stars) n += shown(s);
    return n;
}

// Shows the screen the way the finish does, once the level runs.
LevelCompletedManager& complete(engine::Game& g) {
    screenObject(g.world())->setActive(true);
    g.frames(40);  // the panel's pop
    return *screen(g.world());
}

engine::platform::SimulatedAdverts& ads() {
    return dynamic_cast<engine::platform::SimulatedAdverts&>(engine::platform::adverts());
}

}  // namespace

// The completion stores the level and pays 1 EP per new star; a replay with
// the same stars pays nothing more, and the time is stored only when it is
// better than the one stored (an equal time is not).
TEST(LevelCompletedManager, FlyingToTheFinishStoresTheLevelTheNewStarsAndABetterTime) {
    auto g = openFromIntro(kIntro);
    engine::World& w = g->world();
    engine::Store& s = engine::store();
    ASSERT_TRUE(requestScene(kLevel));
    ASSERT_EQ(framesUntil(*g, 10, [&] { return w.sceneIndex() == kLevel; }), 1);
    ASSERT_GT(flyToTheFinish(*g), 0) << "the finish was not reached";

    LevelCompletedManager* m = screen(w);
    const InGameCanvas* hud = InGameCanvas::firstActive();
    EXPECT_EQ(hud, nullptr) << "the HUD is hidden";
    EXPECT_EQ(s.getInt("planet2"), 1);
    EXPECT_EQ(s.getInt("cEP"), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.getInt("planet2star" + std::to_string(k)), 1);
    EXPECT_EQ(starsShown(*m), 3);
    const float best = s.getFloat("levelTime2");
    ASSERT_GT(best, 3.0f);
    EXPECT_EQ(m->timeText->getText(),
              engine::platform::formatGeneral(engine::platform::roundHalfEven(best, 2), '.') + "s");
    EXPECT_TRUE(shown(m->newBestScoreImage)) << "the first time is always a best";
    EXPECT_EQ(std::round(best * 100.0f) / 100.0f, best) << "stored as shown, to hundredths";
    // Level 1 always leads on; with no sector table the model finds no next
    // level in the sector, so the screen says the sector is done.
    EXPECT_TRUE(shown(m->nextLevelButton));
    EXPECT_TRUE(shown(m->infoText));
    EXPECT_EQ(m->infoText->getText(), "SECTOR COMPLETED!");

    // The player's object is pulled into the finish and shrinks away.
    engine::Ref<engine::Object> player = w.findWithTag("Player");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->getComponent<PlayerMovement>(), nullptr);
    g->frames(60);
    const engine::Vec2 finish = w.findWithTag("End")->transform().position().xy();
    EXPECT_LT(engine::distance(player->transform().position().xy(), finish), 0.05f);
    EXPECT_LT(player->transform().localScale().x, 0.05f);

    struct Run {
        const char* name;
        float stored;  // 0: leave the stored time as the last run left it
        bool newBest;
    };
    const Run replays[] = {
        {"the same stars, the same time", 0.0f, false},
        {"a worse time stored", best + 1.0f, true},
        {"a better time stored", best - 1.0f, false},
    };
    for (const Run& r : replays) {
        SCOPED_TRACE(r.name);
        if (r.stored > 0.0f) s.setFloat("levelTime2", r.stored);
        click(*g, kRetry);
        ASSERT_EQ(framesUntil(*g, 100, [&] { return !player; }), 61) << "no retry";
        player = w.findWithTag("Player");
        ASSERT_GT(flyToTheFinish(*g), 0) << "the finish was not reached";
        for (const char* star : {"Star 1", "Star 2", "Star 3"})
            EXPECT_EQ(w.find(star), nullptr) << star << ": collected stars stay hidden";
        m = screen(w);
        EXPECT_EQ(s.getInt("cEP"), 3) << "no new star, no EP";
        EXPECT_EQ(starsShown(*m), 3);
        EXPECT_EQ(shown(m->newBestScoreImage), r.newBest);
        EXPECT_EQ(s.getFloat("levelTime2"), r.newBest || r.stored == 0.0f ? best : r.stored);
        g->frames(40);
    }
}

// Which level comes next is the level model's (GameManager) answer; the
// button shows it unless the sector is done or this is the last level, and
// always on the first two levels.
TEST(LevelCompletedManager, TheNextLevelButtonFollowsTheLevelModel) {
    auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<std::string> completed;
        int level, next;
        bool button, sectorDone;
    };
    const Case cases[] = {
        {"an earlier open level first", {"planet2", "planet3", "planet5"}, 6, 4, true, false},
        {"then the next open one", completedLevels(2, 4), 5, 6, true, false},
        {"the sector done", completedLevels(2, 10), 11, 12, false, true},
        {"the sector done on level 2 of the game", plus({"planet2"}, completedLevels(4, 11)), 3, 12,
         true, true},
        {"the last level of the game", completedLevels(2, 70), 71, 72, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = openLevelOfGame(c.level, c.completed);
        LevelCompletedManager& m = complete(*g);
        EXPECT_EQ(m.nextLevel(), c.next);
        EXPECT_EQ(m.nextLevelIsAvailable, !c.sectorDone);
        EXPECT_EQ(shown(m.nextLevelButton), c.button);
        EXPECT_EQ(shown(m.infoText), c.sectorDone);
        EXPECT_EQ(engine::store().getInt("planet" + std::to_string(c.level)), 1);
    }

    // NEXT, pressed, goes there.
    auto g = openLevelOfGame(6, {"planet2", "planet3", "planet5"});
    complete(*g);
    click(*g, kNext);
    EXPECT_GT(framesUntil(*g, 100, [&] { return g->world().sceneIndex() == 4; }), 0);
}

TEST(LevelCompletedManager, TheBannersFollowTheirCountersAndTheBalance) {
    struct Case {
        const char* name;
        int level, shownBefore, ep;
        std::vector<std::string> flags;
        bool skins;
        int shownAfter;
        bool rate;
    };
    const Case cases[] = {
        {"7 EP is not enough", 5, 0, 7, {}, false, 0, false},
        {"8 EP, the first time", 5, 0, 8, {}, true, 1, false},
        {"14 EP after the first", 5, 1, 14, {}, false, 1, false},
        {"15 EP, the second time", 5, 1, 15, {}, true, 2, false},
        {"never a third time", 5, 2, 99, {}, false, 2, false},
        {"never in a new game plus", 5, 0, 20, {"ngps"}, false, 0, false},
        {"level 31 asks for a rating", 32, 2, 0, {}, false, 2, true},
        {"once", 32, 2, 0, {"hasra"}, false, 2, false},
        {"the skins banner first", 32, 0, 8, {}, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopManager::IsShopActive = false;
        auto g = openLevelOfGame(c.level, c.flags);
        engine::Store& s = engine::store();
        s.setInt("sbhbs", c.shownBefore);
        s.setInt("cEP", c.ep);
        const int hasra = s.getInt("hasra");
        LevelCompletedManager& m = complete(*g);
        EXPECT_EQ(shown(m.newSkinsBanner), c.skins);
        EXPECT_EQ(s.getInt("sbhbs"), c.shownAfter);
        EXPECT_EQ(ShopManager::IsShopActive, c.skins);
        EXPECT_EQ(m.object().getComponent<engine::Animator>()->isInState("BannerIn"), c.skins);
        EXPECT_EQ(shown(m.rateUsBanner), c.rate);
        EXPECT_EQ(s.getInt("hasra"), c.rate ? 1 : hasra);
    }
    ShopManager::IsShopActive = false;
}

TEST(LevelCompletedManager, RetryMenuShopAndRateButtons) {
    struct Case {
        const char* name;
        Point button;
        int scene;  // -1: stays
        bool shop;
    };
    const Case cases[] = {
        {"retry", kRetry, 5, false},
        {"menu", kMenuButton, kMenu, false},
        {"shop", kShop, kMenu, true},
        {"rate", kRate, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopManager::IsShopActive = false;
        fakes::FakeUrlOpener urls;
        auto g = openLevelOfGame(5);
        engine::World& w = g->world();
        complete(*g);
        engine::Ref<engine::Object> player = w.findWithTag("Player");
        click(*g, c.button);
        const int n = framesUntil(*g, 100, [&] { return !player; });
        if (c.scene < 0) {
            EXPECT_EQ(n, -1) << "the level stays";
            EXPECT_EQ(urls.opened,
                      std::vector<std::string>{"market://details?id=com.moonwake.game"});
        } else {
            EXPECT_EQ(w.sceneIndex(), c.scene);
            EXPECT_TRUE(urls.opened.empty());
        }
        EXPECT_EQ(ShopManager::IsShopActive, c.shop);
    }
    ShopManager::IsShopActive = false;
}

// The advert after a level: about 2 times in 9, never after a skipped level.
TEST(LevelCompletedManager, ShowsTheAdvertAfterALevelNowAndThenButNeverAfterASkip) {
    auto g = openLevelOfGame(5);
    LevelCompletedManager& m = complete(*g);
    auto afterLevelShows = [] {
        int n = 0;
        for (const auto& p : ads().shownPlacements()) n += p == "video";
        return n;
    };
    for (int i = 0; i < 900; ++i) {
        m.showAdd();
        ads().update(0.0f);  // the headless advert closes at once
    }
    EXPECT_GT(afterLevelShows(), 150);
    EXPECT_LT(afterLevelShows(), 250);
    const int before = afterLevelShows();
    GameManager::get()->levelWasSkipped = true;
    for (int i = 0; i < 200; ++i) {
        m.showAdd();
        ads().update(0.0f);
    }
    EXPECT_EQ(afterLevelShows(), before);
}
