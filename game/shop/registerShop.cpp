/*
 * Declares the build setting that holds the shop's video placement, then registers the shop and
 * daily-reward component classes under text names. Where a class offers a button operation, its
 * method is chained to the same entry.
 */
#include "game/shop/registerShop.h"

#include "engine/scene/Registry.h"
#include "engine/scene/Settings.h"
#include "game/shop/BoosterInShop.h"
#include "game/shop/DailyRewardUI.h"
#include "game/shop/DailyRewards.h"
#include "game/shop/DailyRewardsInterface.h"
#include "game/shop/IntegrationDailyRewards.h"
#include "game/shop/PlanetInShop.h"
#include "game/shop/ShopManager.h"

void registerShop() {
    // The more-coins video's placement; see content/settings.json.
    engine::settings().declare("adverts.placements.shopReward", engine::Settings::Kind::Text);
    // The operations the shop's and the daily rewards' buttons may call.
    auto& reg = engine::ComponentRegistry::instance();
    // The names are plain text, so renaming the class or the method in C++ leaves them as they
    // are.
    reg.add<ShopManager>("ShopManager")
        .method("showRewardedVideo", &ShopManager::showRewardedVideo);
    reg.add<PlanetInShop>("PlanetInShop").method("onClick", &PlanetInShop::onClick);
    reg.add<BoosterInShop>("BoosterInShop").method("onClick", &BoosterInShop::onClick);
    reg.add<DailyRewards>("DailyRewards");
    reg.add<DailyRewardsInterface>("DailyRewardsInterface")
        .method("addPrize", &DailyRewardsInterface::addPrize);
    reg.add<DailyRewardUI>("DailyRewardUI");
    reg.add<IntegrationDailyRewards>("IntegrationDailyRewards");
}
