#pragma once
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

namespace engine {
class Reflector;
}

// Moves an obstacle back and forth between two end points. Each frame it
// covers a fraction of the remaining way, so it is fast far from an end and
// slow near it, and it turns 0.1 units before arriving.
class LinearMovement : public engine::Component {
public:
    // Which end point `target` was taken from.
    enum targets { target1 = 0, target2 = 1 };

    // Scene fields. `pos1` and `pos2` are required.
    engine::Ref<engine::Object> pos1;     // one end point
    engine::Ref<engine::Object> pos2;     // the other end point
    bool startWithTargetNumber1 = false;  // head for pos1 first, else pos2
    bool constSpeed = true;               // false: the pulsing speed
    float speed = 0.1f;                   // constant: fraction of the remaining way per second
    float maxSpeed = 0.0f;                // pulsing: the pulsing part of that fraction
    float speedModifier = 0.0f;           // pulsing: phase advance per frame, radians
    float minSinValue = 0.05f;            // pulsing: the fixed part of that fraction

    void reflect(engine::Reflector& r) override;
    void onCreate() override;  // picks the first end point
    void onUpdate() override;  // one step toward it, turning near it

    // For tests.
    engine::Vec2 currentTargetPoint() const { return target; }
    targets heading() const { return currentTarget; }
    float phase() const { return modifier; }

private:
    engine::Vec2 target;    // the end point's (x, y) when it was chosen
    float modifier = 0.0f;  // phase, radians; grows without bound
    targets currentTarget = target1;
};

std::span<const char* const> enumNames(LinearMovement::targets);

// The fraction of the remaining way covered this frame; `phase` advances by
// `speedModifier` in the pulsing variant (the sine uses the phase before).
float linearStepFraction(bool constSpeed, float speed, float maxSpeed, float speedModifier,
                         float minSinValue, float dt, float& phase);
