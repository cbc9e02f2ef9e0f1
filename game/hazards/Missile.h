#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

namespace engine {
class Rigidbody;
}

// A homing missile: flies along its local up axis at a constant speed and
// turns toward the player's object with an angular speed proportional to
// the sine of the angle off its heading. It explodes on the player's planet
// (a moon does not set it off) and otherwise removes itself, with its
// explosion, after its lifetime. Whether it also ends the player's flight is
// the template's "Obstacle" tag, which the player reacts to.
class Missile : public engine::Component {
public:
    // Scene fields, from the template.
    float speed = 0.0f;          // world units per second
    float rotationSpeed = 0.0f;  // turning gain: degrees per second per (sine x step)
    float liveTime = 10.0f;      // seconds of game time
    engine::Asset<engine::Template> explosionParticlesPrefab;  // required: a hit makes it untested

    void reflect(engine::Reflector& r) override;
    void onCreate() override;       // target, body, the timed removal
    void onFixedUpdate() override;  // the homing law
    void onTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine waitBeforeRemowing();

    engine::Ref<engine::Object> target;
    engine::Ref<engine::Rigidbody> rb;
};

// The homing law's turn: the sine of the angle from the heading `up` to the
// direction `aim`, positive counter-clockwise; 0 straight ahead and behind.
float missileTurn(engine::Vec2 aim, engine::Vec2 up);
// The local up axis of an object turned `degrees` counter-clockwise.
engine::Vec2 upAxis(float degrees);
