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
    const double started = world().time().time;
    // Every sector counts in its start step, all of them in this frame: by
    // the next one, the newest open sector is known.
    co_await engine::nextFrame();
    engine::Store& s = engine::store();
    const std::string shown = FileNames::particlesHasBeenShown(sectorIndex);
    if (currentSectorIndex != sectorIndex || s.getInt(shown) != 0) co_return;
    // The greeting is this save's from now on, written before the bursts:
    // a progress reset pressed while they wait erases the key for good
    // instead of having it written back into the fresh save.
    s.setInt(shown, 1);
    co_await engine::seconds(particlesDelay - static_cast<float>(world().time().time - started));
    // Erased meanwhile: the save was started over under the menu, whose
    // first visit will greet it.
    if (engine::store().getInt(shown) == 0) co_return;
    for (const auto& planet : planets)
        if (planet && particlesPrefab)
            engine::instantiate(particlesPrefab, planet->transform().position());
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
