#pragma once
#include "engine/core/Component.h"

// The shop panel of the menu. For now only its flag: the level-completed
// screen raises it so the menu opens with the new-skins banner of the shop
// the next time it is shown; the panel itself comes with the shop.
class ShopManager : public engine::Component {
public:
    static bool IsShopActive;
};
