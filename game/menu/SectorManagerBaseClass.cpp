/*
 * Holds the counters that the sectors share as static state and points the menu at one sector and
 * level. onCreate clears the completed-sector count before the start steps count it up again.
 * setCamPos relies on the planets lists that SectorManager fills on creation, moves the camera and
 * then leaves the level to setPlanet.
 */
#include "game/menu/SectorManagerBaseClass.h"

#include "engine/core/World.h"
#include "game/menu/CameraSwipeMovement.h"
#include "game/menu/Menu.h"
#include "game/menu/MenuLookup.h"
#include "game/menu/PlanetInMenu.h"
#include "game/menu/SectorManager.h"

int SectorManagerBaseClass::currentSectorIndex = 0;
int SectorManagerBaseClass::numberOfPlanets = 0;
int SectorManagerBaseClass::numberOfCompletedPlanets = 0;
bool SectorManagerBaseClass::resetVariables = false;

void SectorManagerBaseClass::onCreate() {
    currentSectorIndex = 0;
    // The first sector created after the flag was raised clears both totals and lowers it.
    // Otherwise numberOfCompletedPlanets keeps its old value, and the next start steps add to
    // that.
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
        if (auto* cam = menu::firstActive<CameraSwipeMovement>(*w)) {
            engine::Vec3 p = sector->planets.front()->transform().position();
            cam->setPosition({p.x, p.y});
        }
    setPlanet(*sector, levelIndex);
}

void SectorManagerBaseClass::setPlanet(SectorManager& sector, int planetIndex) {
    // Also for -1; the menu decides what play does with it.
    if (Menu* m = menu::firstActive<Menu>(sector.world())) m->setLevelToLoadIndex(planetIndex);
    // 0 and -1 leave the previous selection standing.
    if (planetIndex > 0) PlanetInMenuBaseClass::currentIndex = planetIndex;
    for (auto& planet : sector.planets) {
        if (!planet) continue;
        // Compares the level's scene index, not the place in the list.
        if (auto* marker = planet->getComponent<PlanetInMenu>();
            marker && marker->levelIndex == planetIndex) {
            marker->isAutoSelected = true;
            break;
        }
    }
}
