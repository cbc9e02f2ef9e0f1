#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

// One per level: turns a press of the HUD's booster buttons into a booster
// in the level and takes one from the stock in the store ("noms" shields,
// "noaobstr" rockets). The HUD keeps the buttons from being pressed with an
// empty stock; this component does not test it.
class BoostersManager : public engine::Component {
public:
    // Scene fields, required.
    engine::Asset<engine::Template> shieldPrefab;  // root carries a MoonShield
    engine::Asset<engine::Template> rocketPrefab;  // the aiming overlay (RocketBoosterManager)

    void reflect(engine::Reflector& r) override;
    void onStart() override;  // the moons, once

    // The HUD's buttons.
    void activateShield();
    void activateAntiObsRocket();

    std::size_t moonCount() const { return moons.size(); }

private:
    // The objects tagged "Moon" on the first frame; later moons are not
    // seen, destroyed ones read as missing.
    std::vector<engine::Ref<engine::Object>> moons;
    bool moonsFound = false;
};
