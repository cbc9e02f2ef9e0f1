// The shop's controller: the cool-down's countdown and its text, the
// cool-down restored from the stored video across restarts and days, the
// more-coins video with each advert outcome, the dragged row and the
// new-skins banner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Transform.h"
#include "engine/platform/DateFormat.h"
#include "engine/platform/SimulatedAdverts.h"
#include "game/shop/ShopManager.h"
#include "tests/game/shop/ShopScenes.h"
#include "tests/support/TempFolder.h"

using namespace shoptest;
using engine::platform::DateTime;

namespace {

DateTime at(int y, int mo, int d, int h, int mi, int s) {
    return *DateTime::fromParts(y, mo, d, h, mi, s, 0, 60);
}

std::string roundTrip(int y, int mo, int d, int h, int mi, int s) {
    return engine::platform::formatRoundTrip(at(y, mo, d, h, mi, s));
}

ShopManager* shopOf(ShopGame& s) { return s.world().findObjectOfType<ShopManager>(); }

const std::string kMoreCoins = shopPath("Window/More Coins");
const std::string kCooldown = shopPath("Window/Cool-down");

// A data folder of its own on disk, so a second Game reads what the first wrote.
struct DataDir {
    testsupport::TempFolder folder{"moonwake-shop"};
    const std::filesystem::path& path = folder.path();
};

engine::GameOptions options(const std::string& clock, const std::string& ads = "finished",
                            const std::string& dataDir = "") {
    engine::GameOptions o;
    o.clock = clock;
    o.ads = ads;
    o.dataDir = dataDir;
    return o;
}

}  // namespace

TEST(ShopManager, TheCooldownCountsDownAndReadsAsMinutesAndSeconds) {
    struct Case {
        int m, s;
        int minutes, seconds;  // after countTime(1)
        const char* before;
    };
    const Case cases[] = {
        {59, 59, 59, 58, "59:59"}, {10, 0, 9, 59, "10:00"}, {9, 59, 9, 58, "09:59"},
        {7, 5, 7, 4, "07:05"},     {0, 1, 0, 0, "00:01"},   {0, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        ShopManager::Timer t;
        t.setTime(c.m, c.s);
        EXPECT_EQ(cooldownText(t), c.before);
        t.countTime(1);
        EXPECT_EQ(t, (ShopManager::Timer{c.minutes, c.seconds}));
    }
}

// The video finished at 14:00:00 on 14 March (cS 50400), or at 23:50:00 on
// 31 March (cS 85800), unless the case says otherwise.
TEST(ShopManager, TheCooldownIsRestoredFromTheStoredVideo) {
    struct Case {
        const char* name;
        const char* day;
        int second;
        std::string moment;
        DateTime now;
        int minutes, seconds;
    };
    const std::string at14 = roundTrip(2027, 3, 14, 14, 0, 0);
    const std::string lateOn31 = roundTrip(2027, 3, 31, 23, 50, 0);
    const Case cases[] = {
        {"a fresh save", "", 0, "", at(2027, 3, 14, 14, 0, 0), 0, 0},
        {"at once", "14", 50400, at14, at(2027, 3, 14, 14, 0, 0), 59, 59},
        {"20 min 30 s later", "14", 50400, at14, at(2027, 3, 14, 14, 20, 30), 39, 29},
        {"an hour later", "14", 50400, at14, at(2027, 3, 14, 15, 0, 0), 0, 0},
        {"a second short of the hour", "14", 50400, at14, at(2027, 3, 14, 14, 59, 59), 0, 0},
        {"two seconds short of the hour", "14", 50400, at14, at(2027, 3, 14, 14, 59, 58), 0, 1},
        {"the clock set back 10 min", "14", 50400, at14, at(2027, 3, 14, 13, 50, 0), 49, 59},
        {"the clock set back 2 h", "14", 50400, at14, at(2027, 3, 14, 12, 0, 0), 0, 0},
        {"15 min later, past midnight and the month's end", "31", 85800, lateOn31,
         at(2027, 4, 1, 0, 5, 0), 44, 59},
        {"past midnight, an hour on", "31", 85800, lateOn31, at(2027, 4, 1, 0, 50, 0), 0, 0},
        {"the same day and time of the next month", "14", 50400, at14, at(2027, 4, 14, 14, 20, 30),
         0, 0},
        {"a day and a month later", "31", 85800, lateOn31, at(2027, 5, 1, 0, 5, 0), 0, 0},
        // Saves written before the whole moment was kept beside the day.
        {"no moment, the same day", "14", 50400, "", at(2027, 3, 14, 14, 20, 30), 39, 29},
        {"no moment, past midnight", "31", 85800, "", at(2027, 4, 1, 0, 5, 0), 44, 59},
        {"no moment, two days before", "30", 85800, "", at(2027, 4, 1, 0, 5, 0), 0, 0},
        // A moment that is not the one "cD" and "cS" describe is left aside.
        {"a moment of another video", "14", 50400, roundTrip(2027, 3, 1, 14, 0, 0),
         at(2027, 3, 14, 14, 20, 30), 39, 29},
        {"an unreadable moment", "14", 50400, "yesterday", at(2027, 3, 14, 14, 20, 30), 39, 29},
        {"an unreadable day", "1x", 50400, "", at(2027, 3, 14, 14, 20, 30), 0, 0},
        {"a day out of range", "32", 50400, "", at(2027, 3, 14, 14, 20, 30), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShopManager::Timer t = restoredCooldown(c.day, c.second, c.moment, c.now);
        EXPECT_EQ(t, (ShopManager::Timer{c.minutes, c.seconds}));
        EXPECT_GE(t.seconds, 0);
        EXPECT_LE(t.seconds, 59);
        EXPECT_LE(t.minutes, 59);
    }
}

// A video finished 10 minutes before midnight on the last day of a month,
// then the game started again twice after midnight and once a month later
// on the same day of the month at nearly the same time.
TEST(ShopManager, AFinishedVideoPaysOnceAndItsCooldownSurvivesRestartsAndTheChangeOfDay) {
    DataDir dir;
    {
        ShopGame s =
            openShopScene(options("2027-03-31T23:50:00", "finished", dir.path.string()), 5);
        openShop(s);
        engine::Button* more = buttonAt(s.world(), kMoreCoins);
        ASSERT_TRUE(more);
        EXPECT_TRUE(more->isInteractable());
        EXPECT_EQ(textAt(s.world(), kCooldown), "");

        press(s, kMoreCoins);
        s.game->frames(3);
        engine::Store& st = engine::store();
        EXPECT_EQ(st.getInt("cEP"), 15);
        EXPECT_EQ(textAt(s.world(), shopPath("Window/Balance/Value")), "15");
        EXPECT_EQ(st.getString("cD"), "31");
        const int second = st.getInt("cS");
        EXPECT_GE(second, 85800);
        EXPECT_LE(second, 85801);
        EXPECT_EQ(textAt(s.world(), kCooldown), "59:59");
        EXPECT_FALSE(more->isInteractable());

        // Pressing the cooling button again shows nothing and pays nothing.
        press(s, kMoreCoins);
        s.game->frames(3);
        EXPECT_EQ(st.getInt("cEP"), 15);
        auto& ads = dynamic_cast<engine::platform::SimulatedAdverts&>(engine::platform::adverts());
        EXPECT_EQ(ads.shownPlacements(), std::vector<std::string>{"rewardedVideo"});

        s.game->frames(60);
        EXPECT_EQ(textAt(s.world(), kCooldown), "59:58");
    }
    struct Restart {
        const char* clock;
        const char* text;
        bool usable;
    };
    const Restart restarts[] = {
        {"2027-04-01T00:05:00", "44:59", false},
        {"2027-04-01T00:50:01", "", true},
        {"2027-04-30T23:59:00", "", true},
    };
    for (const auto& r : restarts) {
        SCOPED_TRACE(r.clock);
        ShopGame s = openShopScene(options(r.clock, "finished", dir.path.string()));
        openShop(s);
        EXPECT_EQ(textAt(s.world(), kCooldown), r.text);
        EXPECT_EQ(buttonAt(s.world(), kMoreCoins)->isInteractable(), r.usable);
        EXPECT_EQ(engine::store().getInt("cEP"), 15);
    }
}

// The more-coins button says what a finished video pays: the shop's own
// reward, whatever the scene sets it to.
TEST(ShopManager, TheMoreCoinsLabelShowsTheRewardAFinishedVideoPays) {
    const std::string shop = R"({ "name": "Shop", "template": "templates/Shop" })";
    struct Case {
        const char* name;
        std::string instead;  // the fixture's shop line
        const char* label;
        int paid;
    };
    const Case cases[] = {
        {"the game's shop", shop, "+10", 10},
        {"a shop paying 25",
         R"({ "name": "Shop", "template": "templates/Shop",
              "overrides": { ".": { "ShopManager": { "reward": 25 } } } })",
         "+25", 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string scene = testFile("ShopFixture.json");
        const std::size_t where = scene.find(shop);
        ASSERT_NE(where, std::string::npos);
        scene.replace(where, shop.size(), c.instead);
        ShopGame s = openShopScene(options("2027-03-14T14:00:00"), 5, scene);
        openShop(s);
        EXPECT_EQ(textAt(s.world(), kMoreCoins + "/Label"), c.label);
        press(s, kMoreCoins);
        s.game->frames(3);
        EXPECT_EQ(engine::store().getInt("cEP"), 5 + c.paid);
    }
}

TEST(ShopManager, ASkippedFailedOrMissingVideoPaysNothing) {
    struct Case {
        const char* ads;
        bool usable;  // the button, before and after
    };
    const Case cases[] = {{"skipped", true}, {"failed", true}, {"unavailable", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ads);
        ShopGame s = openShopScene(options("2027-03-14T14:00:00", c.ads), 5);
        openShop(s);
        EXPECT_EQ(buttonAt(s.world(), kMoreCoins)->isInteractable(), c.usable);
        // A press as the player would, and the call itself for the button
        // that cannot be pressed.
        press(s, kMoreCoins);
        shopOf(s)->showRewardedVideo();
        s.game->frames(5);
        EXPECT_EQ(engine::store().getInt("cEP"), 5);
        EXPECT_FALSE(engine::store().has("cD"));
        EXPECT_FALSE(engine::store().has("cS"));
        EXPECT_EQ(textAt(s.world(), kCooldown), "");
        EXPECT_EQ(buttonAt(s.world(), kMoreCoins)->isInteractable(), c.usable);
    }
}

TEST(ShopManager, TheRowFollowsADragWithinItsBordersAndHoldsStillUnderTheHelp) {
    ShopGame s = openShopScene(options("2027-03-14T14:00:00"));
    openShop(s);
    ShopManager* shop = shopOf(s);
    engine::Transform& row = shop->shopPanel->transform();
    const float start = row.localPosition().x;
    EXPECT_FLOAT_EQ(start, shop->xRightBorder);

    // 600 pixels to the left over 20 frames: the row goes with the finger.
    screentest::script(*s.game, "0 drag 20 1400 540 800 540\n");
    s.game->frames(60);
    EXPECT_NEAR(row.localPosition().x, start - 600, 50.0f);

    // Back to the right past the start: held at the right border.
    screentest::script(*s.game, "0 drag 20 600 540 1800 540\n");
    s.game->frames(60);
    EXPECT_FLOAT_EQ(row.localPosition().x, shop->xRightBorder);

    // Far to the left, in several drags: held at the left border.
    screentest::script(*s.game,
                       "0 drag 10 1800 540 100 540\n15 drag 10 1800 540 100 540\n"
                       "30 drag 10 1800 540 100 540\n45 drag 10 1800 540 100 540\n"
                       "60 drag 10 1800 540 100 540\n");
    s.game->frames(120);
    EXPECT_FLOAT_EQ(row.localPosition().x, shop->xLeftBorder);

    // With the help shown, a drag moves nothing and the balance stays as
    // shown (until the finger lifts, which closes the help).
    press(s, shopPath("Window/Help Button"));
    ASSERT_TRUE(at(s.world(), shopPath("Help"))->activeInHierarchy());
    engine::store().setInt("cEP", 40);
    screentest::script(*s.game, "0 drag 40 400 700 1400 700\n");
    s.game->frames(30);
    EXPECT_FLOAT_EQ(row.localPosition().x, shop->xLeftBorder);
    EXPECT_EQ(textAt(s.world(), shopPath("Window/Balance/Value")), "0");
    EXPECT_EQ(textAt(s.world(), kCooldown), "");
}

TEST(ShopManager, TheNewSkinsBannerShowsWhileAskedForUntilTheMenuIsLeft) {
    ShopGame s = openShopScene(options("2027-03-14T14:00:00"));
    engine::Object* banner = at(s.world(), "Shop/New Skins Banner");
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->activeSelf());

    ShopManager::IsShopActive = true;
    s.game->frame();
    EXPECT_TRUE(banner->activeSelf());
    s.game->frames(30);  // it grows in
    // The banner opens the shop.
    press(s, "Shop/New Skins Banner");
    s.game->frames(2);
    EXPECT_TRUE(at(s.world(), "Shop/Shop Panel")->activeInHierarchy());

    screentest::load(*s.game, screentest::kLevel);
    EXPECT_FALSE(ShopManager::IsShopActive);
}
