#pragma once
#include <span>

#include "engine/core/Ref.h"
#include "game/shop/PlanetInShopBaseClass.h"

namespace engine {
class Text;
}

// A booster on offer in the shop: each press buys one more moon shield or
// anti-obstacle rocket for `price` EP, while the balance covers it.
class BoosterInShop : public PlanetInShopBaseClass {
public:
    enum class BoosterType { shield = 0, rocket = 1 };

    // Scene fields (besides the offer's own).
    engine::Ref<engine::Text> numberOfBoosterText;  // "You have: " and the count owned
    BoosterType boosterType = BoosterType::shield;  // what a press buys

    void reflect(engine::Reflector& r) override;
    void onUpdate() override;  // "BUY", the price, the count; usable while affordable
    // Buys one booster. Not the skin offer's onClick: a booster offer's
    // button is bound to this one.
    void onClick() override;
};

std::span<const char* const> enumNames(BoosterInShop::BoosterType);
