#include "game/hazards/Missile.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/flight/PlayerMovement.h"

void Missile::reflect(engine::Reflector& r) {
    engine::field(r, "speed", speed, engine::required);
    engine::field(r, "rotationSpeed", rotationSpeed, engine::required);
    engine::field(r, "liveTime", liveTime);
    engine::field(r, "explosionParticlesPrefab", explosionParticlesPrefab, engine::required);
}

float missileTurn(engine::Vec2 aim, engine::Vec2 up) {
    const engine::Vec2 u = engine::normalize(aim);
    // The z of u x (-up).
    return u.y * up.x - u.x * up.y;
}

engine::Vec2 upAxis(float degrees) {
    const float a = degrees * 0.017453292f;
    return {-std::sin(a), std::cos(a)};
}

void Missile::onCreate() {
    if (PlayerMovement* pm = world().findObjectOfType<PlayerMovement>()) target = &pm->object();
    rb = object().getComponent<engine::Rigidbody>();
    startRoutine(waitBeforeRemowing());
}

engine::Routine Missile::waitBeforeRemowing() {
    co_await engine::seconds(liveTime);
    // An expired missile's explosion goes away by itself; one that hit the
    // planet leaves its explosion in the scene.
    if (explosionParticlesPrefab) {
        if (engine::Object* fx =
                engine::instantiate(explosionParticlesPrefab, transform().position(), 0.0f))
            world().destroy(*fx, 10.0f);
    }
    world().destroy(object());
}

void Missile::onFixedUpdate() {
    const engine::Vec2 at = transform().position().xy();
    engine::Vec2 aim;
    if (target) {
        aim = target->transform().position().xy() - at;
    } else {
        // With the player gone the missile wanders about the world's origin.
        aim = world().random().onUnitSphere().xy() - at;
    }
    const engine::Vec2 up = upAxis(transform().rotation());
    const float dt = world().time().fixedDeltaTime;
    if (!rb) return;
    rb->setAngularVelocity(missileTurn(aim, up) * rotationSpeed * dt);
    rb->movePosition(at + up * (speed * dt));
}

void Missile::onTriggerEnter(engine::Collider& other) {
    // The planet's own collider; a moon carries "Moon" and is passed by.
    if (!other.object().compareTag("Player")) return;
    if (object().destroyPending()) return;
    engine::instantiate(explosionParticlesPrefab, transform().position(), 0.0f);
    world().destroy(object());
}
