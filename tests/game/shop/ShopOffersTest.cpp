// The shop's offers: skins bought with EP, refused without, selected, and
// worn by the player's object in the next level; boosters bought one by one.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "game/flight/PlayerMovement.h"
#include "game/shop/PlanetInShop.h"
#include "game/shop/ShopManager.h"
#include "game/state/GameManager.h"
#include "tests/game/shop/ShopScenes.h"

using namespace shoptest;

namespace {

// The offers in the row, as the template orders them: the two boosters,
// then skins 0..19. Skins 1 and 2 cost 15 and 20 EP, the shield 10 and
// the rocket 15.
std::string skin(int i) { return "Skin " + std::to_string(i); }

struct OfferView {
    std::string label, price;
    bool icon, usable;
    friend bool operator==(const OfferView&, const OfferView&) = default;
    friend std::ostream& operator<<(std::ostream& os, const OfferView& v) {
        return os << '"' << v.label << "\" price \"" << v.price << "\" icon " << v.icon
                  << " usable " << v.usable;
    }
};

OfferView view(ShopGame& s, const std::string& offer) {
    engine::World& w = s.world();
    return {textAt(w, offerPath(offer + "/Button/Label")),
            textAt(w, offerPath(offer + "/Price/Value")),
            at(w, offerPath(offer + "/Price/Icon"))->activeSelf(),
            buttonAt(w, offerPath(offer + "/Button"))->isInteractable()};
}

void buy(ShopGame& s, const std::string& offer) {
    press(s, offerPath(offer + "/Button"));
    s.game->frame();
}

engine::Store& save() { return engine::store(); }

}  // namespace

TEST(ShopOffers, AFreshSaveWearsSkinZeroAndOffersTheRestForTheirPrice) {
    ShopGame s = openShopScene({}, 0);
    openShop(s);
    EXPECT_FALSE(ShopManager::newPlanetsAreAvailable);
    EXPECT_EQ(view(s, skin(0)), (OfferView{"SELECTED", "", false, false}));
    const int prices[] = {0,  15, 20, 25,  30,  35,  40,  45,  50,  60,
                          70, 80, 90, 100, 120, 140, 160, 180, 200, 250};
    for (int i = 1; i <= 19; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view(s, skin(i)),
                  (OfferView{"BUY", " " + std::to_string(prices[i]), true, false}));
    }
    EXPECT_EQ(view(s, "Shield Offer"), (OfferView{"BUY", "10", true, false}));
    EXPECT_EQ(textAt(s.world(), offerPath("Shield Offer/Count")), "You have: 0");
    EXPECT_EQ(textAt(s.world(), offerPath("Rocket Offer/Count")), "You have: 0");
}

TEST(ShopOffers, ASkinIsBoughtWithEnoughEPRefusedWithoutAndSelectedForNothingOnceOwned) {
    ShopGame s = openShopScene({}, 30);
    openShop(s);
    EXPECT_TRUE(ShopManager::newPlanetsAreAvailable);  // a skin the player can buy
    EXPECT_EQ(view(s, skin(2)), (OfferView{"BUY", " 20", true, true}));

    buy(s, skin(2));
    EXPECT_EQ(save().getInt("cEP"), 10);
    EXPECT_EQ(save().getInt("skin2"), 1);
    EXPECT_EQ(save().getInt("csI"), 2);
    EXPECT_EQ(GameManager::get()->currentSkinIndex, 2);
    EXPECT_EQ(view(s, skin(2)), (OfferView{"SELECTED", "", false, false}));
    EXPECT_EQ(view(s, skin(0)), (OfferView{"SELECT", "", false, true}));
    // 10 EP left: skin 1 (15) can no longer be bought, and a press does nothing.
    EXPECT_EQ(view(s, skin(1)), (OfferView{"BUY", " 15", true, false}));
    buy(s, skin(1));
    EXPECT_EQ(save().getInt("cEP"), 10);
    EXPECT_EQ(save().getInt("skin1"), 0);
    EXPECT_EQ(save().getInt("csI"), 2);

    // Skin 0 first selected in a fresh save takes its price (0) and is owned
    // from then on; skin 2 selected again costs nothing.
    buy(s, skin(0));
    EXPECT_EQ(save().getInt("skin0"), 1);
    EXPECT_EQ(save().getInt("csI"), 0);
    EXPECT_EQ(view(s, skin(2)), (OfferView{"SELECT", "", false, true}));
    buy(s, skin(2));
    EXPECT_EQ(save().getInt("cEP"), 10);
    EXPECT_EQ(save().getInt("csI"), 2);
    EXPECT_EQ(view(s, skin(0)), (OfferView{"SELECT", "", false, true}));
}

TEST(ShopOffers, ThePlayersObjectWearsTheSelectedSkinInTheNextLevel) {
    ShopGame s = openShopScene({}, 30);
    openShop(s);
    buy(s, skin(2));
    screentest::load(*s.game, screentest::kLevel);
    s.game->frame();
    engine::Object* player = s.world().findWithTag("Player");
    ASSERT_TRUE(player);
    auto* sr = player->getComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(sr);
    EXPECT_EQ(sr->sprite.path, "art/player/skin_2");
    auto* pm = player->getComponent<PlayerMovement>();
    ASSERT_TRUE(pm);
    EXPECT_EQ(pm->effectPrefabForPlanet.path, "templates/skins/PlanetExplosion_2");
}

// The skins the offers sell are the game manager's: each its own picture,
// and its own destruction effect, which breaks into chips of that picture.
TEST(ShopOffers, EverySkinOnOfferHasItsOwnPictureAndDestructionEffect) {
    ShopGame s = openShopScene();
    GameManager* gm = GameManager::get();
    ASSERT_TRUE(gm);
    ASSERT_EQ(gm->skins.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const auto& sk = gm->skins[static_cast<std::size_t>(i)];
        const std::string n = std::to_string(i);
        EXPECT_EQ(sk.image.path, "art/player/skin_" + n);
        EXPECT_TRUE(sk.image);
        ASSERT_TRUE(sk.particleEffect);
        EXPECT_EQ(sk.particleEffect.path, "templates/skins/PlanetExplosion_" + n);
        engine::Object* blast = engine::instantiate(sk.particleEffect, {0, 0, 0});
        ASSERT_TRUE(blast);
        engine::Object* debris = blast->findChild("Debris");
        ASSERT_TRUE(debris);
        EXPECT_EQ(debris->getComponent<engine::ParticleSystem>()->sprite.path,
                  "art/fx/skin_" + n + "_chunk");
        s.world().destroy(*blast);
    }
}

TEST(ShopOffers, BoostersAreBoughtOneAtATimeWhileTheBalanceCoversThem) {
    ShopGame s = openShopScene({}, 25);
    save().setInt("noms", 2);
    openShop(s);
    buy(s, "Shield Offer");
    EXPECT_EQ(save().getInt("cEP"), 15);
    EXPECT_EQ(save().getInt("noms"), 3);
    EXPECT_EQ(textAt(s.world(), offerPath("Shield Offer/Count")), "You have: 3");

    // Exactly the rocket's price: the purchase leaves 0 and both offers
    // can no longer be pressed.
    buy(s, "Rocket Offer");
    EXPECT_EQ(save().getInt("cEP"), 0);
    EXPECT_EQ(save().getInt("noaobstr"), 1);
    EXPECT_EQ(textAt(s.world(), offerPath("Rocket Offer/Count")), "You have: 1");
    EXPECT_EQ(view(s, "Rocket Offer"), (OfferView{"BUY", "15", true, false}));
    EXPECT_EQ(view(s, "Shield Offer"), (OfferView{"BUY", "10", true, false}));
    buy(s, "Shield Offer");
    EXPECT_EQ(save().getInt("cEP"), 0);
    EXPECT_EQ(save().getInt("noms"), 3);
}

// The row follows the finger, so the button a drag starts on stays under it
// to the release: the viewport takes the press once the finger has moved.
TEST(ShopOffers, DraggingTheRowByAnOffersButtonBuysNothing) {
    ShopGame s = openShopScene({}, 30);
    openShop(s);
    const Point from = centreOf(s.world(), offerPath(skin(1) + "/Button"));
    screentest::script(*s.game, "0 drag 30 " + std::to_string(from.x) + " " +
                                    std::to_string(from.y) + " " + std::to_string(from.x - 500) +
                                    " " + std::to_string(from.y) + "\n");
    s.game->frames(60);
    EXPECT_EQ(save().getInt("skin1"), 0);
    EXPECT_EQ(save().getInt("cEP"), 30);
}

// Every skin's explosion (tests/game/shop/SkinExplosions.json sets off all
// twenty at once, as the screenshots show them) plays out and removes itself.
TEST(ShopOffers, EverySkinsExplosionPlaysOutAndGoes) {
    auto g = screentest::makeGame();
    screentest::load(*g, g->addSceneText("Skin Explosions", testFile("SkinExplosions.json")));
    g->frames(20);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(screentest::named(g->world(), "Skin " + std::to_string(i))) << i;
    g->frames(150);
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(screentest::named(g->world(), "Skin " + std::to_string(i))) << i;
}
