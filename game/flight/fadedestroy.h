#pragma once
#include "engine/core/Component.h"

// The fade shown when a level starts. Its animation calls enableMovement
// when it ends, which starts the level clock and frees the player's object;
// the overlay removes itself 2 seconds after its first frame.
class fadedestroy : public engine::Component {
public:
    void onStart() override;
    void enableMovement();
};
