#pragma once
#include "engine/core/Component.h"

// Shared state of the galaxy map's planet markers.
class PlanetInMenuBaseClass : public engine::Component {
public:
    int levelIndex = 0;  // the scene index of the marker's level (2 and up)
    // True while the marker has not been tapped since the menu preselected it.
    bool isAutoSelected = false;
    // Level index of the selected planet; 0 (none) at app start, kept across
    // scene loads.
    static int currentIndex;

    void reflect(engine::Reflector& r) override;
};
