// The daily-reward calendar's rules on their own: the day rule with its
// 24- and 48-hour limits, claims and what they store, the countdown text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/DateFormat.h"
#include "engine/store/Store.h"
#include "game/shop/DailyRewards.h"
#include "game/shop/IntegrationDailyRewards.h"
#include "tests/fakes/LogCapture.h"

using engine::platform::DateTime;
using engine::platform::TimeSpan;

namespace {

// Noon on New Year's Day in a zone one hour east of UTC.
const DateTime kClaim = *DateTime::fromParts(2027, 1, 1, 12, 0, 0, 0, 60);
const char* const kClaimText = "2027-01-01T12:00:00.0000000+01:00";

// A calendar of eight days on a bare world with its own store; its clock is
// set by hand.
class Calendar : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setStore(store.get());
        calendar = world.createObject("Daily Rewards Landscape").addComponent<DailyRewards>();
        for (int day = 1; day <= 8; ++day)
            calendar->rewards.push_back({day % 2 ? "EP" : "Shield", day % 2 ? 10 * day : 0, {}});
        calendar->now = kClaim;
    }
    void TearDown() override { engine::setStore(nullptr); }

    void stored(const std::string& time, int lastDay) {
        store->setString("LastRewardTime", time);
        store->setInt("LastReward", lastDay);
    }

    std::unique_ptr<engine::Store> store = engine::Store::openInMemory();
    engine::World world;
    DailyRewards* calendar = nullptr;
    fakes::LogCapture log;
};

TEST_F(Calendar, TheDayRule) {
    struct Case {
        const char* name;
        bool claimed;    // "LastRewardTime" = kClaim, else missing
        int lastDay;     // "LastReward"
        TimeSpan after;  // the clock, from kClaim
        int available, last;
        const char* logged;  // a line the rule logs, or ""
    };
    auto hm = [](int hours, int minutes = 0) { return TimeSpan::fromParts(0, hours, minutes, 0); };
    const Case cases[] = {
        {"empty store: day 1 at once", false, 0, {}, 1, 0, ""},
        {"just claimed", true, 1, {}, 0, 1, " Last claim was 0 hours ago."},
        {"a minute short of a day", true, 1, hm(23, 59), 0, 1, ""},
        {"a day later: the next day", true, 1, hm(24), 2, 1, " Player can claim prize 2"},
        {"a minute short of two days", true, 3, hm(47, 59), 4, 3, " Last claim was 47 hours ago."},
        {"two days: day 1 again", true, 3, hm(48), 1, 0, " Prize reset "},
        {"a week: day 1 again", true, 5, hm(170), 1, 0, " Prize reset "},
        {"after the last day: day 1", true, 8, hm(24), 1, 0, ""},
        {"a stored day past the list: day 1", true, 12, hm(30), 1, 0, ""},
        {"clock set back a day counts forward", true, 2, hm(-25), 3, 2,
         " Last claim was -25 hours ago."},
        {"clock set back an hour: wait", true, 2, hm(-1), 0, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->deleteAll();
        log.lines.clear();
        if (c.claimed) stored(kClaimText, c.lastDay);
        calendar->now = kClaim + c.after;
        calendar->CheckRewards();
        EXPECT_EQ(calendar->availableReward, c.available);
        EXPECT_EQ(calendar->lastReward, c.last);
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // The rule reads the store; only a claim writes it.
        EXPECT_EQ(store->getInt("LastReward"), c.claimed ? c.lastDay : 0);
    }
}

TEST_F(Calendar, TheDebugOffsetMovesTheCalendarsClock) {
    stored(kClaimText, 1);
    calendar->debugTime = TimeSpan::fromHours(24);
    calendar->CheckRewards();
    EXPECT_EQ(calendar->availableReward, 2);
    EXPECT_EQ(calendar->GetTimeDifference(), TimeSpan());
}

// A damaged save's claim time reads as no claim at all (day 1 can be
// claimed), says so in the log, and the next claim writes a good one.
TEST_F(Calendar, AnUnreadableClaimTimeCountsAsNoClaim) {
    for (const char* text :
         {"yesterday", "2027-01-01T12:00:00", "2027-02-30T12:00:00.0000000+01:00",
          "2027-01-01T12:00:00.0000000+01:00 and more"}) {
        SCOPED_TRACE(text);
        log.lines.clear();
        stored(text, 3);
        calendar->CheckRewards();
        EXPECT_EQ(calendar->availableReward, 1);
        EXPECT_EQ(calendar->lastReward, 3);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back().level, engine::log::Level::Warn);
        EXPECT_TRUE(log.contains("LastRewardTime")) << log.lines.back().text;
        EXPECT_TRUE(log.contains(text));
    }
    calendar->ClaimPrize();
    EXPECT_EQ(store->getString("LastRewardTime"), kClaimText);
    EXPECT_EQ(store->getInt("LastReward"), 1);
}

TEST_F(Calendar, AClaimStoresTheDayAndTheTimeAfterTellingItsListeners) {
    calendar->debugTime = TimeSpan::fromHours(2) + TimeSpan::fromMinutes(30);
    calendar->CheckRewards();
    int heard = 0, storedWhenHeard = -1;
    calendar->onClaimPrize.add([&](int day) {
        heard = day;
        storedWhenHeard = store->getInt("LastReward");
    });
    calendar->ClaimPrize();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(storedWhenHeard, 0);
    EXPECT_EQ(store->getInt("LastReward"), 1);
    // The clock plus the debug offset, and the offset in whole hours.
    EXPECT_EQ(store->getString("LastRewardTime"), "2027-01-01T14:30:00.0000000+01:00");
    EXPECT_EQ(store->getInt("DebugTime"), 2);
    EXPECT_TRUE(log.contains(" Reward [10 EP] Claimed!"));
    EXPECT_EQ(calendar->availableReward, 0);
    EXPECT_EQ(calendar->lastReward, 1);
    EXPECT_EQ(calendar->GetTimeDifference(), TimeSpan::fromHours(24));
}

TEST_F(Calendar, ClaimingTwiceIsRefusedAndStoresNothing) {
    stored(kClaimText, 4);
    calendar->now = kClaim + TimeSpan::fromHours(3);
    calendar->CheckRewards();
    int heard = 0;
    calendar->onClaimPrize.add([&](int) { ++heard; });
    calendar->ClaimPrize();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(store->getInt("LastReward"), 4);
    EXPECT_EQ(store->getString("LastRewardTime"), kClaimText);
    EXPECT_FALSE(store->has("DebugTime"));
    int errors = 0;
    for (const auto& line : log.lines)
        if (line.level == engine::log::Level::Error) {
            ++errors;
            EXPECT_EQ(line.text, "Error! The player is trying to claim the same reward twice.");
        }
    EXPECT_EQ(errors, 1);
}

TEST_F(Calendar, ResetForgetsTheThreeKeysOnly) {
    stored(kClaimText, 4);
    store->setInt("DebugTime", 5);
    store->setInt("cEP", 7);
    calendar->Reset();
    EXPECT_FALSE(store->has("LastReward"));
    EXPECT_FALSE(store->has("LastRewardTime"));
    EXPECT_FALSE(store->has("DebugTime"));
    EXPECT_EQ(store->getInt("cEP"), 7);
}

// The optional listener keeps the total of what was claimed.
TEST_F(Calendar, TheListenerTotalsTheClaims) {
    world.createObject("Listener").addComponent<IntegrationDailyRewards>();
    calendar->CheckRewards();
    calendar->ClaimPrize();  // day 1: 10 EP
    calendar->now += TimeSpan::fromHours(25);
    calendar->CheckRewards();
    calendar->ClaimPrize();  // day 2: a shield, quantity 0
    calendar->now += TimeSpan::fromHours(25);
    calendar->CheckRewards();
    calendar->ClaimPrize();  // day 3: 30 EP
    EXPECT_EQ(store->getInt("MY_REWARD_KEY"), 40);
}

TEST(DailyRewardsCountdown, HoursMinutesSecondsWithTheDaysDropped) {
    struct Case {
        TimeSpan span;
        const char* text;
    };
    const Case cases[] = {
        {TimeSpan::fromHours(24) - TimeSpan::fromMilliseconds(17), "23:59:59"},
        {TimeSpan::fromSeconds(61), "00:01:01"},
        {TimeSpan::fromMilliseconds(400), "00:00:00"},
        {TimeSpan::fromHours(24), "00:00:00"},
        {TimeSpan::fromHours(30) + TimeSpan::fromMinutes(5), "06:05:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(DailyRewards::GetFormattedTime(c.span), c.text);
}

}  // namespace
