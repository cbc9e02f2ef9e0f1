#include "game/shop/DailyRewards.h"

#include <cassert>
#include <cmath>
#include <string>

#include "engine/platform/DateFormat.h"
#include "engine/platform/Log.h"
#include "engine/store/Store.h"

using engine::platform::TimeSpan;

void DailyRewards::reflect(engine::Reflector& r) {
    DailyRewardsCore::reflect(r);
    engine::field(r, "rewards", rewards);
    engine::field(r, "keepOpen", keepOpen);
}

void DailyRewards::onStart() {
    InitializeDate();
    if (isErrorConnect) {
        onInitialize.raise(true, errorMessage);
        return;
    }
    debugTime = TimeSpan::fromHours(engine::store().getInt(DEBUG_TIME));
    CheckRewards();
    onInitialize.raise(false, "");
}

void DailyRewards::onSceneLoaded(int sceneIndex) {
    if (isDuplicate()) return;
    if (sceneIndex == 0) world().destroy(object());
    // The frame loop cuts a long frame short (a scene load, a window
    // dragged or minimised), and the calendar's clock with it; the menu
    // reads the device's clock again, so the time lost never adds up.
    if (sceneIndex == 1 && isInitialized) RefreshTime();
}

void DailyRewards::OnApplicationPause(bool paused) {
    DailyRewardsCore::OnApplicationPause(paused);
    CheckRewards();
}

const Reward& DailyRewards::GetReward(int day) const {
    assert(day >= 1 && day <= static_cast<int>(rewards.size()) && "a day of the calendar");
    return rewards[static_cast<std::size_t>(day - 1)];
}

void DailyRewards::CheckRewards() {
    engine::Store& s = engine::store();
    const std::string stored = s.getString(LAST_REWARD_TIME);
    lastReward = s.getInt(LAST_REWARD);
    const int days = static_cast<int>(rewards.size());
    // A damaged save's claim time reads as no claim at all: day 1 can be
    // claimed, and that claim writes a good time again.
    std::string why;
    const auto parsed =
        stored.empty() ? std::nullopt : engine::platform::parseRoundTrip(stored, &why);
    if (!stored.empty() && !parsed)
        engine::log::warn("daily rewards: \"%s\" holds \"%s\", not a date (%s); read as no claim",
                          LAST_REWARD_TIME, stored.c_str(), why.c_str());
    if (!parsed) {
        availableReward = 1;
    } else {
        lastRewardTime = *parsed;
        const double hours = (calendarTime() - lastRewardTime).totalHours();
        engine::log::info(" Last claim was %lld hours ago.", static_cast<long long>(hours));
        // A clock set back counts forward as well.
        const double elapsedDays = std::trunc(std::fabs(hours) / 24.0);
        if (elapsedDays < 1) {
            availableReward = 0;
        } else if (elapsedDays < 2) {
            // The last day claimed, or a stored day the list no longer
            // holds: the calendar starts again.
            if (lastReward >= days || lastReward < 0) {
                availableReward = 1;
                lastReward = 0;
            } else {
                availableReward = lastReward + 1;
                engine::log::info(" Player can claim prize %d", availableReward);
            }
        } else {
            availableReward = 1;
            lastReward = 0;
            engine::log::info(" Prize reset ");
        }
    }
    // A scene without days has nothing to claim.
    if (availableReward > days) availableReward = 0;
}

void DailyRewards::ClaimPrize() {
    engine::Store& s = engine::store();
    if (availableReward >= 1) {
        onClaimPrize.raise(availableReward);
        engine::log::info(" Reward [%s] Claimed!", GetReward(availableReward).describe().c_str());
        s.setInt(LAST_REWARD, availableReward);
        s.setString(LAST_REWARD_TIME, engine::platform::formatRoundTrip(calendarTime()));
        const double hours = std::trunc(debugTime.totalHours());
        s.setInt(DEBUG_TIME, static_cast<int>(std::fmax(-2e9, std::fmin(2e9, hours))));
    } else {
        engine::log::error("Error! The player is trying to claim the same reward twice.");
    }
    CheckRewards();
}

TimeSpan DailyRewards::GetTimeDifference() const {
    return lastRewardTime + TimeSpan::fromHours(24) - calendarTime();
}

void DailyRewards::Reset() {
    engine::Store& s = engine::store();
    s.deleteKey(LAST_REWARD);
    s.deleteKey(LAST_REWARD_TIME);
    s.deleteKey(DEBUG_TIME);
}
