#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/TimeSpan.h"
#include "game/shop/DailyRewardsCore.h"
#include "game/shop/Reward.h"

// The daily-reward calendar on "Daily Rewards Landscape": one reward a day
// from `rewards`. Day 1 can be claimed on the first visit, each next day 24
// hours after the last claim; 48 hours or more without a claim, or a claim
// of the last day, start the calendar again at day 1. Its state lives only
// in the store ("LastRewardTime", "LastReward", "DebugTime"); the window
// (DailyRewardsInterface) shows it and credits the claims. Scene 0 removes
// the calendar, so the next menu reads everything again.
class DailyRewards : public DailyRewardsCore<DailyRewards> {
public:
    static constexpr const char* LAST_REWARD_TIME = "LastRewardTime";  // text, "O" format
    static constexpr const char* LAST_REWARD = "LastReward";           // int, day 1..N
    static constexpr const char* DEBUG_TIME = "DebugTime";             // int, whole hours
    static constexpr const char* FMT = "O";  // the round-trip date format of LAST_REWARD_TIME

    // Scene fields.
    std::vector<Reward> rewards;  // entry k - 1 is day k
    bool keepOpen = true;  // the window opens at every initialisation and stays open after a reward

    // State, recomputed by CheckRewards from the store and the clock.
    engine::platform::DateTime lastRewardTime;  // the last claim, as stored
    int availableReward = 0;                    // the day that can be claimed now, 0 for none
    int lastReward = 0;                         // the last claimed day, 0 after a restart
    engine::Event<int> onClaimPrize;            // (day), before anything is stored
    engine::platform::TimeSpan debugTime;       // added to the clock by the debug panel

    void reflect(engine::Reflector& r) override;
    void onStart() override;  // reads the clock and the calendar, raises onInitialize
    // Scene 0 removes the calendar, as the intro screen does: the next menu
    // brings a fresh one that reads the store again. The menu (scene 1)
    // sets the clock from the device again.
    void onSceneLoaded(int sceneIndex) override;
    void OnApplicationPause(bool paused) override;
    // The app's lifecycle drives OnApplicationPause: frames stop while the
    // app is away, so the calendar reads the device's clock on its return.
    void onAppSuspended() override { OnApplicationPause(true); }
    void onAppResumed() override { OnApplicationPause(false); }

    // Day `day` (1..N) of the calendar.
    const Reward& GetReward(int day) const;
    // The day rule: availableReward and lastReward from the store and the
    // clock (now + debugTime).
    void CheckRewards();
    // Claims availableReward; with nothing to claim, logs an error and
    // stores nothing. Then CheckRewards again.
    void ClaimPrize();
    // Until the next day can be claimed: lastRewardTime + 24 h - (now +
    // debugTime); negative once it can.
    engine::platform::TimeSpan GetTimeDifference() const;
    // The debug panel's reset: deletes the three keys.
    void Reset();

    engine::platform::DateTime calendarTime() const { return now + debugTime; }
};
