#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Image;
class Object;
class Text;
}  // namespace engine

// What every offer in the shop's row shares, and the skin offer's logic: a
// skin is bought once with EP, which selects it, and can be selected again
// afterwards for nothing. The selected skin and the balance are shared by
// all offers and read from the store again every frame.
class PlanetInShopBaseClass : public engine::Component {
public:
    static constexpr int maxIndex = 19;  // the largest skin number

    // Scene fields.
    engine::Ref<engine::Image> iM;          // the offer's picture; not read
    engine::Ref<engine::Text> priceText;    // the price, while the offer is for sale
    engine::Ref<engine::Object> starImage;  // the EP icon beside the price
    engine::Ref<engine::Text> buttonText;   // "BUY", "SELECT" or "SELECTED"
    engine::Ref<engine::Button> button;     // calls onClick
    int skinIndex = 0;  // the skin's number, 0..19, its place in GameManager's skins
    int price = 0;      // EP

    // The selected skin's number and the balance as last read, shared by
    // every offer.
    static int currentIndex;
    static int currentEP;

    void reflect(engine::Reflector& r) override;
    void onCreate() override;  // ownership, balance and selection from the store
    void onStart() override;   // flags the shop when this skin is affordable and new
    void onUpdate() override;  // label, price and button from the selection and balance
    // Buys the skin (which selects it) or selects an owned one.
    virtual void onClick();

    bool owned() const { return isBought; }

private:
    std::string name;  // the ownership key, "skin" + skinIndex
    bool isBought = false;
};
