#include "game/menu/SectorManager.h"

#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "engine/store/Store.h"
#include "game/menu/MenuLookup.h"
#include "game/menu/PlanetInMenu.h"
#include "game/menu/planetsInMenuManager.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"

void SectorManager::reflect(engine::Reflector& r) { engine::field(r, "sectorIndex", sectorIndex); }

void SectorManager::onCreate() {
    SectorManagerBaseClass::onCreate();
    planets.clear();
    planetsSettings.clear();
    for (std::size_t i = 0; i < object().childCount(); ++i) {
        engine::Object* child = object().child(i);
        planets.emplace_back(child);
        planetsSettings.emplace_back(child->getComponent<PlanetInMenu>());
    }
    int active = 0;
    for (PlanetInMenu* p : world().findObjectsOfType<PlanetInMenu>())
        if (p->enabled() && p->object().activeInHierarchy()) ++active;
    numberOfPlanets = active;
    if (auto* manager = menu::firstActive<planetsInMenuManager>(world()))
        particlesPrefab = manager->sectorParticlesPrefab;
}

void SectorManager::onStart() {
    checkForNewUnlocks();
    startRoutine(spawnPaticles());
}

void SectorManager::checkForNewUnlocks() {
    engine::Store& s = engine::store();
    bool all = true;
    for (const auto& marker : planetsSettings) {
        // A child without a marker is no level; it neither counts nor blocks.
        if (!marker) continue;
        if (s.getInt(FileNames::planet(marker->levelIndex)) == 1)
            ++numberOfCompletedPlanets;
        else
            all = false;
    }
    if (all) ++currentSectorIndex;
}

engine::Routine SectorManager::spawnPaticles() {
    co_await engine::seconds(particlesDelay);
    engine::Store& s = engine::store();
    if (currentSectorIndex != sectorIndex ||
        s.getInt(FileNames::particlesHasBeenShown(sectorIndex)) != 0)
        co_return;
    for (const auto& planet : planets)
        if (planet && particlesPrefab)
            engine::instantiate(particlesPrefab, planet->transform().position());
    s.setInt(FileNames::particlesHasBeenShown(sectorIndex), 1);
    if (GameManager* gm = GameManager::get()) gm->playSound("Sector Completed", true);
}

bool SectorManager::isOpen() const {
    const GameManager* gm = GameManager::get();
    return (gm && gm->allPlanetsAreUnlocked) || sectorIndex == 0 ||
           sectorIndex <= currentSectorIndex;
}

void SectorManager::onUpdate() {
    // Started on its own (a test, --scene 1), the menu keeps its planets as
    // the scene placed them.
    if (!GameManager::get()) return;
    unlockPlanets(isOpen());
}

void SectorManager::unlockPlanets(bool b) {
    for (const auto& planet : planets)
        if (planet) planet->setActive(b);
}
