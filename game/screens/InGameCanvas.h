#pragma once
#include "engine/core/Component.h"

// The in-level HUD. For now only the level timer's switch, which the
// player's object turns on once it first moves.
class InGameCanvas : public engine::Component {
public:
    bool countTime = false;
};
