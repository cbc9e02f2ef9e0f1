#pragma once
#include "engine/core/Component.h"
#include "engine/core/Vec.h"

// A launcher's fireball: flies straight at a constant speed, nose along its
// flight, and removes itself after its lifetime whatever it meets. It does
// not react to contacts: its template's "Obstacle" tag is what ends the
// player's flight.
class Fireball : public engine::Component {
public:
    float speed = 4.0f;     // world units per second
    float lifeTime = 5.0f;  // seconds of game time from its first frame
    // Written by the launcher right after the copy is made; a fireball left
    // at (0, 0) stays where it is.
    engine::Vec2 direction;  // unit direction of flight

    void reflect(engine::Reflector& r) override;
    void onStart() override;   // the timed removal
    void onUpdate() override;  // flight and heading

private:
    // The heading worked out for `headingFor` (the direction changes once,
    // when the launcher writes it; the arctangent need not run every frame).
    engine::Vec2 headingFor_;
    float heading_ = -90.0f;
};
