#pragma once
#include "engine/core/Component.h"

// An optional listener to the daily-reward calendar: while enabled it keeps
// a running total of every claimed quantity under "MY_REWARD_KEY" and saves
// it at once. A scene carries one only if it wants that total.
class IntegrationDailyRewards : public engine::Component {
public:
    static constexpr const char* MY_REWARD_KEY = "MY_REWARD_KEY";  // int, the total so far

    void onEnable() override;
    void onDisable() override;

    void OnClaimPrizeDailyRewards(int day);

private:
    int listener = 0;
};
