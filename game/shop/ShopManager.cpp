#include "game/shop/ShopManager.h"

bool ShopManager::IsShopActive = false;
