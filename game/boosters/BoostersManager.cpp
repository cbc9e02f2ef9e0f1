#include "game/boosters/BoostersManager.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/store/Store.h"
#include "game/boosters/Booster.h"
#include "game/state/FileNames.h"

void BoostersManager::reflect(engine::Reflector& r) {
    engine::field(r, "shieldPrefab", shieldPrefab, engine::required);
    engine::field(r, "rocketPrefab", rocketPrefab, engine::required);
}

void BoostersManager::onStart() {
    moons.clear();
    for (engine::Object* m : world().findAllWithTag("Moon")) moons.emplace_back(m);
    moonsFound = true;
}

void BoostersManager::activateShield() {
    if (!moonsFound) return;
    for (const auto& moon : moons) {
        if (!moon) continue;
        // A moon already carrying a booster (its shield, intact or broken)
        // gets no second one.
        if (moon->getComponentInChildren<Booster>()) continue;
        engine::instantiate(shieldPrefab, moon->transform().position(), 0.0f, moon.get());
        engine::Store& s = engine::store();
        s.setInt(FileNames::numberOfMoonShields, s.getInt(FileNames::numberOfMoonShields) - 1);
        return;
    }
}

void BoostersManager::activateAntiObsRocket() {
    // The overlay stands where the camera looks; a second press makes a
    // second overlay, and takes a second rocket.
    engine::Vec3 at;
    if (engine::Camera* cam = engine::Camera::main()) at = cam->transform().position().xy();
    engine::instantiate(rocketPrefab, at, 0.0f);
    engine::Store& s = engine::store();
    s.setInt(FileNames::numberOfAntiObsRockets, s.getInt(FileNames::numberOfAntiObsRockets) - 1);
}
