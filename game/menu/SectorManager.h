#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "game/menu/SectorManagerBaseClass.h"

class PlanetInMenu;
namespace engine {
class Object;
}

// One sector of the galaxy map. Its child objects are the sector's planet
// markers; the game manager reads `sectorIndex` and `planets` when the menu
// scene has loaded.
class SectorManager : public SectorManagerBaseClass {
public:
    int sectorIndex = 0;  // the sector's number, from 0, in opening order
    // The object's children in child order, filled on creation.
    std::vector<engine::Ref<engine::Object>> planets;

    void reflect(engine::Reflector& r) override;
    void onCreate() override;

private:
    std::vector<engine::Ref<PlanetInMenu>> planetsSettings;  // same order as planets
};
