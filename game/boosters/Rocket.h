#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"
#include "game/boosters/Booster.h"

namespace engine {
class Rigidbody;
}

// The anti-obstacle rocket: flies nose first at a constant speed, steering
// for its target, and on arrival (within 0.05) blows up everything tagged
// "Obstacle" or "Player" inside its trigger at that moment. A player caught
// in the blast loses the level; nothing outside it is touched.
class Rocket : public Booster {
public:
    // Scene fields, from the template.
    float speed = 0.0f;          // world units per second
    float rotationSpeed = 0.0f;  // turning gain, degrees per second per (sine x step)
    engine::Asset<engine::Template> explosionParticlesPrefab;  // made where it blows up

    void reflect(engine::Reflector& r) override;
    void onCreate() override;
    void onFixedUpdate() override;  // steering and flight
    void onUpdate() override;       // arrival
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    void setTarget(engine::Vec2 t) { target = t; }
    engine::Vec2 aimedAt() const { return target; }
    bool armed() const { return b; }

protected:
    void start() override {}  // a rocket sits on no moon

private:
    void explode();

    engine::Vec2 target;
    engine::Ref<engine::Rigidbody> rb;
    // What is inside the blast now, as contacts began and ended; an object
    // that entered twice is listed twice.
    std::vector<engine::Ref<engine::Object>> obstacles;
    bool b = false;  // armed: collecting contacts, not yet exploded
};
