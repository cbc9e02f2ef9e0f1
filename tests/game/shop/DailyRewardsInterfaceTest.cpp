// The daily-reward window in a menu scene, played headless with pointer
// input on a test clock: it opens by itself with a reward waiting, claims,
// announces and credits each kind of reward, counts down, keeps its state
// across a restart, and its object outlives scene loads until scene 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/DateFormat.h"
#include "engine/render/Camera.h"
#include "engine/store/Store.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shop/DailyRewardUI.h"
#include "game/shop/DailyRewards.h"
#include "game/shop/DailyRewardsInterface.h"
#include "game/state/GameManager.h"
#include "tests/fakes/TestClock.h"
#include "tests/game/screens/ScreenScenes.h"
#include "tests/game/shop/DailyRewardScenes.h"
#include "tests/support/TempFolder.h"

using dailytest::at;
using engine::platform::DateTime;
using engine::platform::TimeSpan;
using State = DailyRewardUI::DailyRewardState;

namespace {

const DateTime kStart = *DateTime::fromParts(2027, 1, 1, 12, 0, 0, 0, 60);

class DailyWindow : public ::testing::Test {
protected:
    DailyRewardsInterface* window() {
        auto* o = at(game->world(), "Daily Rewards Landscape");
        return o ? o->getComponent<DailyRewardsInterface>() : nullptr;
    }
    DailyRewards* calendar() { return DailyRewards::existing(); }
    engine::Object* part(const std::string& path) {
        return at(game->world(), "Daily Rewards Landscape/Window/" + path);
    }
    std::string text(const std::string& path) {
        auto* o = at(game->world(), path);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->getText() : "<no text>";
    }
    std::string status() { return text("Daily Rewards Landscape/Window/Panel/Status"); }
    std::string menuText() { return text("Menu Canvas/timeToReward"); }
    bool shown(const std::string& path) {
        engine::Object* o = part(path);
        return o && o->activeInHierarchy();
    }
    std::vector<State> states() {
        std::vector<State> out;
        for (const auto& t : window()->tiles()) out.push_back(t->state);
        return out;
    }
    // A claim as the player makes it: CLAIM, then COLLECT on the announcement.
    void claimAndCollect() {
        dailytest::click(*game, part("Panel/Claim"));
        ASSERT_TRUE(shown("Reward"));
        dailytest::click(*game, part("Reward/Card/Collect"));
    }
    // The store as a claim of `day` `ago` before the clock would leave it.
    void claimedBefore(int day, TimeSpan ago) {
        engine::store().setInt("LastReward", day);
        engine::store().setString("LastRewardTime",
                                  engine::platform::formatRoundTrip(clock.now() - ago));
    }

    fakes::TestClock clock{kStart};
    std::unique_ptr<engine::Game> game = dailytest::makeGame();
};

TEST_F(DailyWindow, FirstVisitOpensOnDayOneAndMarksTheGameStarted) {
    dailytest::load(*game, dailytest::kIntro);
    dailytest::load(*game, dailytest::kMenu);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->windowOpen());
    ASSERT_EQ(window()->tiles().size(), 8u);
    EXPECT_EQ(states()[0], State::UNCLAIMED_AVAILABLE);
    for (std::size_t i = 1; i < 8; ++i) EXPECT_EQ(states()[i], State::UNCLAIMED_UNAVAILABLE);
    // The first tile in the claim colour, the rest in the picture's colour.
    const auto& tiles = window()->tiles();
    EXPECT_EQ(tiles[0]->imageRewardBackground->color, tiles[0]->colorClaim);
    EXPECT_EQ(tiles[1]->imageRewardBackground->color, tiles[1]->imageReward->color);
    EXPECT_NE(tiles[1]->imageRewardBackground->color, tiles[1]->colorClaim);
    EXPECT_EQ(text("Daily Rewards Landscape/Window/Panel/Days/Tiles/Daily Reward/Day"), "Day 1");
    EXPECT_TRUE(shown("Panel/Claim"));
    EXPECT_FALSE(shown("Panel/Close"));
    EXPECT_EQ(status(), "You can claim your reward!");
    EXPECT_EQ(engine::store().getInt("gHBS"), 1);
}

TEST_F(DailyWindow, AClaimAnnouncesCreditsOnCollectAndCountsDown) {
    dailytest::load(*game, dailytest::kIntro);
    dailytest::load(*game, dailytest::kMenu);
    dailytest::click(*game, part("Panel/Claim"));
    EXPECT_TRUE(shown("Reward"));
    EXPECT_EQ(text("Daily Rewards Landscape/Window/Reward/Card/Message"), "You got 10 EP!");
    EXPECT_EQ(engine::store().getInt("cEP"), 0);  // credited by COLLECT
    EXPECT_EQ(engine::store().getInt("LastReward"), 1);
    EXPECT_EQ(engine::store().getString("LastRewardTime").substr(0, 20), "2027-01-01T12:00:00.");
    EXPECT_EQ(states()[0], State::CLAIMED);
    EXPECT_TRUE(shown("Panel/Close"));
    EXPECT_FALSE(shown("Panel/Claim"));

    dailytest::click(*game, part("Reward/Card/Collect"));
    EXPECT_EQ(engine::store().getInt("cEP"), 10);
    EXPECT_FALSE(window()->windowOpen());  // the menu's window closes with the announcement
    EXPECT_EQ(status(), "Come back in 23:59:59 for your next reward");
    EXPECT_EQ(menuText(), "New daily reward in: 23:59:59");
    game->frames(120);
    EXPECT_EQ(menuText(), "New daily reward in: 23:59:57");

    // Claiming again the same day changes nothing.
    window()->UpdateUI();
    calendar()->ClaimPrize();
    EXPECT_EQ(engine::store().getInt("LastReward"), 1);
    EXPECT_EQ(engine::store().getInt("cEP"), 10);
}

// Each kind of reward, claimed as the day after the previous claim.
TEST_F(DailyWindow, EachKindOfRewardIsCredited) {
    struct Case {
        const char* name;
        int day;  // claimable: the day before was claimed 25 hours ago
        const char* message;
        const char* key;  // the store key it raises, "" for EP
        int raisedBy;
    };
    const Case cases[] = {
        {"EP", 3, "You got 20 EP!", "cEP", 20},
        {"shield", 2, "You got moon shield!", "noms", 1},
        {"rocket", 4, "You got anti-obstacles rocket!", "noaobstr", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last run goes first: made beside it, the new game would be
        // current while the old one's window is torn down.
        game.reset();
        game = dailytest::makeGame();
        claimedBefore(c.day - 1, TimeSpan::fromHours(25));
        engine::store().setInt("gHBS", 1);  // no first-visit gifts
        engine::store().setInt(c.key, 5);
        dailytest::load(*game, dailytest::kIntro);
        dailytest::load(*game, dailytest::kMenu);
        ASSERT_EQ(calendar()->availableReward, c.day);
        EXPECT_TRUE(window()->windowOpen());
        claimAndCollect();
        EXPECT_EQ(text("Daily Rewards Landscape/Window/Reward/Card/Message"), c.message);
        EXPECT_EQ(engine::store().getInt(c.key), 5 + c.raisedBy);
        EXPECT_EQ(engine::store().getInt("LastReward"), c.day);
        if (std::string(c.key) != "cEP") {
            EXPECT_EQ(engine::store().getInt("cEP"), 0);
        }
    }
}

TEST_F(DailyWindow, APlanetRewardGivesAnUnownedSkinUntilAllAreOwned) {
    claimedBefore(7, TimeSpan::fromHours(30));
    for (int s = 1; s <= 18; ++s)
        if (s != 11) engine::store().setInt("skin" + std::to_string(s), 1);
    dailytest::load(*game, dailytest::kIntro);
    dailytest::load(*game, dailytest::kMenu);
    ASSERT_EQ(calendar()->availableReward, 8);
    claimAndCollect();
    EXPECT_EQ(engine::store().getInt("skin11"), 1);
    EXPECT_EQ(text("Daily Rewards Landscape/Window/Reward/Card/Message"),
              "Your new planet is in the shop!");
    auto* picture = part("Reward/Card/Picture")->getComponent<engine::Image>();
    EXPECT_EQ(picture->getSprite().path, "art/player/skin_11");
    EXPECT_EQ(engine::store().getInt("csI"), 0);

    // Every skin owned now: the same day of the next round announces so.
    engine::store().setInt("LastReward", 7);
    calendar()->debugTime = TimeSpan::fromDays(1);
    window()->UpdateUI();
    ASSERT_EQ(calendar()->availableReward, 8);
    window()->canvas->object().setActive(true);
    claimAndCollect();
    EXPECT_EQ(text("Daily Rewards Landscape/Window/Reward/Card/Message"),
              "You have already unlocked all planets.");
}

TEST_F(DailyWindow, NextDayAfterADayAndDayOneAfterTwoAcrossRestarts) {
    const testsupport::TempFolder dir("moonwake-daily-restart");
    engine::GameOptions saved;
    saved.dataDir = dir.path().string();
    auto restart = [&] {
        game.reset();
        game = dailytest::openMenu(saved);
    };
    restart();
    claimAndCollect();
    ASSERT_EQ(engine::store().getInt("cEP"), 10);

    clock.advance(TimeSpan::fromHours(23) + TimeSpan::fromMinutes(59));
    restart();
    EXPECT_EQ(calendar()->availableReward, 0);
    EXPECT_FALSE(window()->windowOpen());  // nothing waiting: it stays shut
    // The claim came two frames after the clock's start: a minute and a
    // frame are left.
    EXPECT_EQ(status(), "Come back in 00:01:00 for your next reward");
    EXPECT_EQ(states()[0], State::CLAIMED);

    clock.advance(TimeSpan::fromSeconds(61));
    restart();
    EXPECT_EQ(calendar()->availableReward, 2);
    EXPECT_TRUE(window()->windowOpen());
    EXPECT_EQ(states()[0], State::CLAIMED);
    EXPECT_EQ(states()[1], State::UNCLAIMED_AVAILABLE);
    claimAndCollect();
    EXPECT_EQ(engine::store().getInt("noms"), 3);  // the first visit's 2, and day 2's shield

    clock.advance(TimeSpan::fromHours(48) + TimeSpan::fromSeconds(1));
    restart();
    EXPECT_EQ(calendar()->availableReward, 1);
    EXPECT_EQ(calendar()->lastReward, 0);
    EXPECT_EQ(states()[0], State::UNCLAIMED_AVAILABLE);
    EXPECT_EQ(states()[1], State::UNCLAIMED_UNAVAILABLE);
    game.reset();  // closes the save before its folder goes
}

// The calendar that comes due while the menu is open: the countdown ends,
// the claim shows and the status says so, without a reload.
TEST_F(DailyWindow, TheCountdownEndsInTheMenu) {
    claimedBefore(1, TimeSpan::fromHours(24) - TimeSpan::fromSeconds(1));
    dailytest::load(*game, dailytest::kIntro);
    dailytest::load(*game, dailytest::kMenu);
    EXPECT_FALSE(window()->windowOpen());
    EXPECT_EQ(menuText(), "New daily reward in: 00:00:00");
    game->frames(61);
    EXPECT_EQ(calendar()->availableReward, 2);
    EXPECT_TRUE(window()->isReadyToClaim());
    EXPECT_EQ(status(), "You can claim your reward!");
    EXPECT_EQ(menuText(), "Your daily reward is waiting!");  // the scene's text again
}

// The game's own menu: the window comes with it, opens by itself on the
// first visit, and its DAILY button opens it again once closed.
TEST(DailyWindowInTheMenu, TheMenusButtonOpensTheWindow) {
    fakes::TestClock clock{kStart};
    auto game = screentest::makeGame();
    engine::store().setInt("gHBS", 1);  // played before: no tutorial over the menu
    dailytest::load(*game, dailytest::kIntro);
    dailytest::load(*game, dailytest::kMenu);
    engine::World& w = game->world();
    engine::Object* window = at(w, "Daily Rewards Landscape/Window");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->activeInHierarchy());
    dailytest::click(*game, at(w, "Daily Rewards Landscape/Window/Panel/Close Window"));
    EXPECT_FALSE(window->activeInHierarchy());
    dailytest::click(*game, at(w, "Menu Canvas/Daily Rewards Button"));
    EXPECT_TRUE(window->activeInHierarchy());
    EXPECT_EQ(at(w, "Menu Canvas/timeToReward")->getComponent<engine::Text>()->getText(),
              "Your daily reward is waiting!");
    // Claimed: the menu counts down.
    dailytest::click(*game, at(w, "Daily Rewards Landscape/Window/Panel/Claim"));
    dailytest::click(*game, at(w, "Daily Rewards Landscape/Window/Reward/Card/Collect"));
    EXPECT_EQ(at(w, "Menu Canvas/timeToReward")->getComponent<engine::Text>()->getText(),
              "New daily reward in: 23:59:59");
    EXPECT_EQ(engine::store().getInt("cEP"), 10);
    // The way back to the intro ends the calendar, and with it its hold on
    // the presses.
    dailytest::load(*game, dailytest::kIntro);
    EXPECT_EQ(at(w, "Daily Rewards Landscape"), nullptr);
    EXPECT_EQ(game->input()->uiPressBlockHolds(), 0);
}

// The --clock flag is the calendar's clock: a claim in one run, the next
// day's in a run started a day later on the same save.
TEST(DailyWindowInTheMenu, TheClockFlagDrivesTheCalendar) {
    const testsupport::TempFolder dir("moonwake-daily-clock");
    auto run = [&](const char* clock) {
        engine::GameOptions o;
        o.dataDir = dir.path().string();
        o.clock = clock;
        auto game = screentest::makeGame(o);
        engine::store().setInt("gHBS", 1);
        dailytest::load(*game, dailytest::kIntro);
        dailytest::load(*game, dailytest::kMenu);
        engine::World& w = game->world();
        dailytest::click(*game, at(w, "Daily Rewards Landscape/Window/Panel/Claim"));
        dailytest::click(*game, at(w, "Daily Rewards Landscape/Window/Reward/Card/Collect"));
        return std::to_string(engine::store().getInt("LastReward")) + " " +
               engine::store().getString("LastRewardTime").substr(0, 20);
    };
    EXPECT_EQ(run("2027-03-14T14:00:00+00:00"), "1 2027-03-14T14:00:00.");
    EXPECT_EQ(run("2027-03-15T14:00:01+00:00"), "2 2027-03-15T14:00:01.");
}

// While the window is shown, two taps on it over the first planet choose no
// level behind it; closed, the same two taps fly to the first level.
TEST(DailyWindowInTheMenu, APlanetBehindTheOpenWindowIsNotChosen) {
    fakes::TestClock clock{kStart};
    auto game = screentest::makeGame();
    engine::store().setInt("gHBS", 1);
    dailytest::load(*game, dailytest::kIntro);
    dailytest::load(*game, dailytest::kMenu);
    game->frames(30);
    engine::World& w = game->world();
    engine::Object* window = at(w, "Daily Rewards Landscape/Window");
    ASSERT_TRUE(window->activeInHierarchy());
    const engine::Vec3 planet = engine::Camera::main()->worldToScreen(
        at(w, "Sectors/Sector 1/Planets/Planet 1")->transform().position());
    auto doubleTap = [&] {
        const std::string xy = std::to_string(planet.x) + " " + std::to_string(planet.y);
        std::string err;
        auto s = engine::ScriptedInput::parse("0 tap " + xy + "\n6 tap " + xy + "\n", "test", err);
        ASSERT_TRUE(s) << err;
        game->input()->setScript(s);
    };
    doubleTap();
    game->frames(120);
    EXPECT_EQ(w.sceneIndex(), dailytest::kMenu);

    dailytest::click(*game, at(w, "Daily Rewards Landscape/Window/Panel/Close Window"));
    ASSERT_FALSE(window->activeInHierarchy());
    doubleTap();
    int n = 0;
    while (w.sceneIndex() != dailytest::kLevel && ++n < 150) game->frame();
    EXPECT_EQ(w.sceneIndex(), dailytest::kLevel);
}

// The debug panel's buttons move the calendar's own clock and forget the
// claims; the offset is stored with the next claim.
TEST_F(DailyWindow, TheDebugPanelMovesTheClockAndResets) {
    dailytest::load(*game, dailytest::kIntro);
    dailytest::load(*game, dailytest::kMenu);
    EXPECT_FALSE(shown("Debug"));  // isDebug is off in the game
    part("Debug")->setActive(true);
    claimAndCollect();
    window()->canvas->object().setActive(true);
    game->frame();
    dailytest::click(*game, part("Debug/Hour"));
    EXPECT_EQ(status().substr(0, 15), "Come back in 22");
    dailytest::click(*game, part("Debug/Day"));
    EXPECT_EQ(calendar()->availableReward, 2);
    EXPECT_EQ(status(), "You can claim your reward!");
    claimAndCollect();
    EXPECT_EQ(engine::store().getInt("DebugTime"), 25);
    EXPECT_EQ(engine::store().getInt("LastReward"), 2);

    window()->canvas->object().setActive(true);
    game->frame();
    dailytest::click(*game, part("Debug/Reset"));
    for (const char* key : {"LastReward", "LastRewardTime", "DebugTime"})
        EXPECT_FALSE(engine::store().has(key)) << key;
    game->frame();
    EXPECT_EQ(calendar()->availableReward, 1);
    EXPECT_EQ(states()[1], State::UNCLAIMED_UNAVAILABLE);
}

TEST_F(DailyWindow, TheCalendarOutlivesScenesUntilSceneZero) {
    dailytest::load(*game, dailytest::kIntro);
    dailytest::load(*game, dailytest::kMenu);
    claimAndCollect();
    DailyRewards* first = calendar();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->object().persistent());

    dailytest::load(*game, dailytest::kLevel);
    EXPECT_EQ(calendar(), first);
    EXPECT_EQ(at(game->world(), "Daily Rewards Landscape"), &first->object());
    // Two hours in the level that the frames did not count (long frames are
    // cut short): the menu reads the device's clock again.
    clock.advance(TimeSpan::fromHours(2));

    // The menu again brings a second copy, which removes itself; the first
    // finds the new menu's countdown text.
    dailytest::load(*game, dailytest::kMenu);
    int copies = 0;
    game->world().walk(true, [&](engine::Object& o) {
        copies += o.name() == "Daily Rewards Landscape";
        return true;
    });
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(calendar(), first);
    game->frame();
    // (The claim came a few frames after the test clock's reading.)
    EXPECT_EQ(menuText(), "New daily reward in: 22:00:00");

    dailytest::load(*game, dailytest::kIntro);
    EXPECT_EQ(at(game->world(), "Daily Rewards Landscape"), nullptr);
    EXPECT_EQ(calendar(), nullptr);
    dailytest::load(*game, dailytest::kMenu);
    ASSERT_NE(calendar(), nullptr);
    EXPECT_EQ(calendar()->lastReward, 1);  // read again from the store
}

// Frames stop while the app is away (a minimised window sleeps), so the
// calendar reads the device's clock again when the app is in front again;
// the back key alone, which never takes the app away, changes nothing.
TEST_F(DailyWindow, TheCountdownCatchesUpWhenTheAppComesBack) {
    dailytest::load(*game, dailytest::kIntro);
    dailytest::load(*game, dailytest::kMenu);
    claimAndCollect();
    game->frame();
    const std::string before = menuText();

    game->post(engine::platform::AppEvent::Back);
    clock.advance(TimeSpan::fromHours(1));
    game->frame();
    EXPECT_EQ(menuText(), before);

    game->post(engine::platform::AppEvent::FocusLost);
    game->post(engine::platform::AppEvent::Minimized);
    clock.advance(TimeSpan::fromHours(1));
    game->post(engine::platform::AppEvent::Restored);
    game->post(engine::platform::AppEvent::FocusGained);
    game->frame();
    EXPECT_EQ(menuText(), "New daily reward in: 22:00:00");
}

}  // namespace
