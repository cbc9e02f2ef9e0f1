/*
 * Sells boosters for EP, with the store as the only record of balance and counts. onUpdate redraws
 * the offer from it each frame, so a purchase made by onClick shows on the next update.
 */
#include "game/shop/BoosterInShop.h"

#include <array>

#include "engine/scene/Reflect.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/state/FileNames.h"

namespace {

// Indexed by the enum's value, so the order must follow BoosterType.
constexpr std::array<const char*, 2> typeNames{"shield", "rocket"};

const std::string& countKey(BoosterInShop::BoosterType type) {
    return type == BoosterInShop::BoosterType::shield ? FileNames::numberOfMoonShields
                                                      : FileNames::numberOfAntiObsRockets;
}

}  // namespace

std::span<const char* const> enumNames(BoosterInShop::BoosterType) { return typeNames; }

void BoosterInShop::reflect(engine::Reflector& r) {
    PlanetInShopBaseClass::reflect(r);
    engine::field(r, "numberOfBoosterText", numberOfBoosterText);
    engine::field(r, "boosterType", boosterType);
}

void BoosterInShop::onUpdate() {
    engine::Store& s = engine::store();
    if (buttonText) buttonText->setText("BUY");
    if (priceText) priceText->setText(std::to_string(price));
    if (button) button->interactable = s.getInt(FileNames::currentEP) >= price;
    if (numberOfBoosterText)
        numberOfBoosterText->setText("You have: " +
                                     std::to_string(s.getInt(countKey(boosterType))));
}

// Relies on onUpdate to keep the button unusable while the balance is below the price. With 50 EP
// and a price of 20, a press leaves 30 and adds one booster.
void BoosterInShop::onClick() {
    engine::Store& s = engine::store();
    s.setInt(FileNames::currentEP, s.getInt(FileNames::currentEP) - price);
    const std::string& key = countKey(boosterType);
    s.setInt(key, s.getInt(key) + 1);
}
