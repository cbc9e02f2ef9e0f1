#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Template.h"
#include "game/menu/SectorManagerBaseClass.h"

class PlanetInMenu;
namespace engine {
class Object;
}

// One sector of the galaxy map. Its child objects are the sector's planet
// markers. Sector 0 is always open; sector N opens once N sectors are fully
// completed (or every planet is unlocked from the settings), and a closed
// sector hides its planets. The newest open sector greets the player once
// per save with a particle burst on each planet and "Sector Completed".
class SectorManager : public SectorManagerBaseClass {
public:
    int sectorIndex = 0;  // the sector's number, from 0, in opening order
    // The object's children in child order, filled on creation (a value set
    // in the scene is replaced).
    std::vector<engine::Ref<engine::Object>> planets;

    // Seconds after the menu's start at which the newest open sector's
    // particles go off; by then every sector has counted.
    static constexpr float particlesDelay = 0.85f;

    void reflect(engine::Reflector& r) override;
    void onCreate() override;
    void onStart() override;   // counts its completed planets, arms the particles
    void onUpdate() override;  // shows or hides the planets, every frame

    bool isOpen() const;

private:
    void checkForNewUnlocks();
    void unlockPlanets(bool b);
    engine::Routine spawnPaticles();

    std::vector<engine::Ref<PlanetInMenu>> planetsSettings;  // same order as planets
    engine::Asset<engine::Template> particlesPrefab;         // the menu's sectorParticlesPrefab
};
