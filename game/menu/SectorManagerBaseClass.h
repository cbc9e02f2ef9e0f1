#pragma once
#include "engine/core/Component.h"

class SectorManager;

// Shared counters of the galaxy map's sectors and the static step through
// which the game manager places the menu when the menu scene has loaded.
class SectorManagerBaseClass : public engine::Component {
public:
    // Static state lives for the whole run, across scene loads.
    static int currentSectorIndex;        // sectors fully completed while the menu is shown
    static int numberOfPlanets;           // active planet markers, set at each sector creation
    static int numberOfCompletedPlanets;  // set back to 0 only through resetVariables
    static bool resetVariables;           // set by GameManager on creation

    // Centres the menu camera on the first planet of the sector numbered
    // `sectorIndex` (it glides in from the left) and makes `levelIndex` the
    // menu's level to load, preselecting its marker (-1 preselects none).
    // Called by GameManager after the menu's sectors were created and before
    // they start.
    static void setCamPos(int sectorIndex, int levelIndex);

    // The creation step every sector runs first.
    void onCreate() override;

private:
    static void setPlanet(SectorManager& sector, int planetIndex);
};
