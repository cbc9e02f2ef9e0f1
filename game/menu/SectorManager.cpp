#include "game/menu/SectorManager.h"

#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "game/menu/PlanetInMenu.h"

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
    numberOfPlanets = static_cast<int>(world().findObjectsOfType<PlanetInMenu>().size());
}
