#include "game/menu/SectorManagerBaseClass.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/menu/PlanetInMenu.h"
#include "game/menu/PlanetInMenuBaseClass.h"
#include "game/menu/SectorManager.h"

int SectorManagerBaseClass::currentSectorIndex = 0;
int SectorManagerBaseClass::numberOfPlanets = 0;
int SectorManagerBaseClass::numberOfCompletedPlanets = 0;
bool SectorManagerBaseClass::resetVariables = false;
int SectorManagerBaseClass::levelToLoadIndex = -1;

void SectorManagerBaseClass::onCreate() {
    currentSectorIndex = 0;
    if (resetVariables) {
        numberOfCompletedPlanets = 0;
        numberOfPlanets = 0;
        resetVariables = false;
    }
}

void SectorManagerBaseClass::setCamPos(int sectorIndex, int levelIndex) {
    engine::World* w = engine::World::tryCurrent();
    if (!w) return;
    SectorManager* sector = nullptr;
    for (SectorManager* s : w->findObjectsOfType<SectorManager>())
        if (s->isActiveAndEnabled() && s->sectorIndex == sectorIndex) {
            sector = s;
            break;
        }
    if (!sector) return;
    // The sector's first child is its reference point for the camera, not the
    // preselected planet.
    if (!sector->planets.empty() && sector->planets.front())
        if (engine::Camera* cam = engine::Camera::main()) {
            engine::Vec3 p = sector->planets.front()->transform().position();
            engine::Vec3 c = cam->transform().position();
            cam->transform().setPosition({p.x, p.y, c.z});
        }
    setPlanet(*sector, levelIndex);
}

void SectorManagerBaseClass::setPlanet(SectorManager& sector, int planetIndex) {
    // Also for -1: the play button takes whatever it is given.
    levelToLoadIndex = planetIndex;
    if (planetIndex > 0) PlanetInMenuBaseClass::currentIndex = planetIndex;
    for (auto& planet : sector.planets) {
        if (!planet) continue;
        if (auto* marker = planet->getComponent<PlanetInMenu>();
            marker && marker->levelIndex == planetIndex) {
            marker->isAutoSelected = true;
            break;
        }
    }
}
