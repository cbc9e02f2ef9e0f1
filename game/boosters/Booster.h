#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlayerMovement;

// The common base of the two boosters a level can use (MoonShield, Rocket).
// Its start step, on the first frame, finds the player and the moon the
// booster sits on; subclasses replace or extend that step.
class Booster : public engine::Component {
public:
    engine::Ref<PlayerMovement> playerMovement;  // found by the base step; no booster reads it
    engine::Ref<engine::Object> moon;            // the parent, when the booster's object has children

    void onStart() final { start(); }

protected:
    virtual void start();
};
