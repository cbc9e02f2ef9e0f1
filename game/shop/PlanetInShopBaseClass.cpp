/*
 * Runs one skin offer: onCreate loads its ownership, onUpdate turns balance and selection into
 * label, price and button, and onClick buys or selects. The balance and selection are static, so a
 * click on one offer changes the others at their next update. onUpdate reads only the balance from
 * the store again; the selection changes through onCreate and onClick.
 */
#include "game/shop/PlanetInShopBaseClass.h"

#include "engine/core/Object.h"
#include "engine/scene/Reflect.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenRefs.h"
#include "engine/ui/Text.h"
#include "game/shop/ShopManager.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"

int PlanetInShopBaseClass::currentIndex = 0;
int PlanetInShopBaseClass::currentEP = 0;

void PlanetInShopBaseClass::reflect(engine::Reflector& r) {
    engine::field(r, "iM", iM);
    engine::field(r, "priceText", priceText);
    engine::field(r, "starImage", starImage);
    engine::field(r, "buttonText", buttonText);
    engine::field(r, "button", button);
    engine::field(r, "skinIndex", skinIndex, engine::optional.within(0, maxIndex));
    engine::field(r, "price", price, engine::required.within(0, 1000000));
}

void PlanetInShopBaseClass::onCreate() {
    name = FileNames::skin(skinIndex);
    engine::Store& s = engine::store();
    isBought = s.getInt(name) == 1;
    currentEP = s.getInt(FileNames::currentEP);
    currentIndex = s.getInt(FileNames::currentskinIndex);
}

// Only ever raises the flag, so one affordable offer is enough and later offers cannot clear it.
void PlanetInShopBaseClass::onStart() {
    if (!isBought && currentEP >= price && skinIndex != 0)
        ShopManager::newPlanetsAreAvailable = true;
}

void PlanetInShopBaseClass::onUpdate() {
    currentEP = engine::store().getInt(FileNames::currentEP);
    if (skinIndex == currentIndex) {
        if (button) button->interactable = false;
        setText(buttonText, "SELECTED");
        setText(priceText, "");
        setShown(starImage, false);
    } else if (skinIndex != 0 && !isBought) {
        // A balance equal to the price is enough: 500 EP buys a skin priced 500.
        if (button) button->interactable = currentEP >= price;
        setText(buttonText, "BUY");
        setText(priceText, " " + std::to_string(price));
        setShown(starImage, true);
    } else {
        if (button) button->interactable = true;
        setText(buttonText, "SELECT");
        setText(priceText, "");
        setShown(starImage, false);
    }
}

// Expects a balance that covers the price, which onUpdate ensures by enabling the button. Buying
// at 500 with 700 EP stores 200, the ownership and the selection.
void PlanetInShopBaseClass::onClick() {
    engine::Store& s = engine::store();
    if (isBought) {
        currentIndex = skinIndex;
    } else {
        // Skin 0 is never shown for sale, but in a fresh save its first
        // selection still takes this branch: it pays its price (0 in the
        // shop's own offers) and marks it owned.
        currentEP -= price;
        currentIndex = skinIndex;
        s.setInt(name, 1);
        isBought = true;
    }
    s.setInt(FileNames::currentskinIndex, skinIndex);
    s.setInt(FileNames::currentEP, currentEP);
    if (GameManager* gm = GameManager::get()) gm->currentSkinIndex = currentIndex;
}
