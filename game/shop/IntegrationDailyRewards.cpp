/*
 * Adds each claimed day's quantity to a stored total, through a listener held from onEnable to
 * onDisable.
 */
#include "game/shop/IntegrationDailyRewards.h"

#include "engine/platform/Log.h"
#include "engine/store/Store.h"
#include "game/shop/DailyRewards.h"

void IntegrationDailyRewards::onEnable() {
    listener = DailyRewards::instance()->onClaimPrize.add(
        [this](int day) { OnClaimPrizeDailyRewards(day); });
}

// Uses existing(), because instance() could create a new calendar just to remove a listener from
// it.
void IntegrationDailyRewards::onDisable() {
    // The calendar may already be gone (scene 0 removes it); then so is the
    // listener.
    if (DailyRewards* calendar = DailyRewards::existing()) calendar->onClaimPrize.remove(listener);
}

void IntegrationDailyRewards::OnClaimPrizeDailyRewards(int day) {
    const Reward& r = DailyRewards::instance()->GetReward(day);
    engine::log::info("daily rewards: claimed %s, quantity %d", r.unit.c_str(), r.reward);
    engine::Store& s = engine::store();
    s.setInt(MY_REWARD_KEY, s.getInt(MY_REWARD_KEY) + r.reward);
    // Saved immediately, without waiting for a later flush.
    s.flush();
}
