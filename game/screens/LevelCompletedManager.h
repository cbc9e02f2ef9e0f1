#pragma once
#include "engine/core/Component.h"

// The level-completed screen. For now only the flag the level model clears
// when no next level should be offered; the screen's own logic comes with
// the screens.
class LevelCompletedManager : public engine::Component {
public:
    // True unless GameManager::getNextLevelIndex clears it.
    bool nextLevelIsAvailable = true;
};
