#pragma once
#include "game/shop/PlanetInShopBaseClass.h"

// A skin of the player's planet on offer in the shop: "BUY" with its price
// until bought, then "SELECT", and "SELECTED" while the player wears it.
class PlanetInShop : public PlanetInShopBaseClass {};
