#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

namespace engine {
class Reflector;
}

// Circles its object around `center`, turning the object with it. The
// player's moons circle the player's object and travel with it; an obstacle
// circles the point where its centre stood when it was created.
class SphericalMovement : public engine::Component {
public:
    // Scene fields. `center` is required.
    engine::Ref<engine::Object> center;   // the object circled
    bool constSpeed = true;               // false: the pulsing angular speed
    bool right = true;                    // true: clockwise
    float rotationSpeedInRadians = 0.0f;  // constant: radians per second
    float maxSpeed = 3.14f;               // pulsing: radians per second scale
    float speedModifier = 0.05f;          // pulsing: phase advance per frame, radians
    float minSinValue = 0.1f;             // pulsing: added to the sine before scaling

    void reflect(engine::Reflector& r) override;
    // An obstacle swaps its centre for a private, fixed point here; the
    // moons keep theirs. The player's object destroys this component on a
    // moon when it stops, leaving the moon where it is.
    void onCreate() override;
    void onUpdate() override;

    float phase() const { return modifier; }

private:
    float modifier = 0.0f;  // phase, radians; grows without bound
};

// This frame's turn in degrees (negative is clockwise); `phase` advances by
// `speedModifier` in the pulsing variant (the sine uses the phase before).
float sphericalStepDegrees(bool constSpeed, bool right, float rotationSpeedInRadians,
                           float maxSpeed, float speedModifier, float minSinValue, float dt,
                           float& phase);

// `p` turned by `degrees` (counter-clockwise positive) about `pivot`.
engine::Vec2 rotateAbout(engine::Vec2 p, engine::Vec2 pivot, float degrees);
