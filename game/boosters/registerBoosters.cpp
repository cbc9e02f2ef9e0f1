/*
 * Adds four component types to the engine's shared registry under string names, three of their
 * methods included; the strings stand apart from the C++ identifiers, so renaming a class or
 * method does not change them.
 */
#include "game/boosters/registerBoosters.h"

#include "engine/scene/Registry.h"
#include "game/boosters/BoostersManager.h"
#include "game/boosters/MoonShield.h"
#include "game/boosters/Rocket.h"
#include "game/boosters/RocketBoosterManager.h"

void registerBoosters() {
    auto& reg = engine::ComponentRegistry::instance();
    reg.add<BoostersManager>("BoostersManager")
        .method("activateShield", &BoostersManager::activateShield)
        .method("activateAntiObsRocket", &BoostersManager::activateAntiObsRocket);
    reg.add<MoonShield>("MoonShield");
    reg.add<RocketBoosterManager>("RocketBoosterManager")
        .method("sendRocket", &RocketBoosterManager::sendRocket);
    reg.add<Rocket>("Rocket");
}
