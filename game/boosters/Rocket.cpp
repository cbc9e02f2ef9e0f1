/*
 * Steers a homing body toward target and, on arrival, destroys the obstacles and players then
 * listed as touching its trigger. Fixed steps turn and move it, trigger events keep that list, and
 * the frame update tests for arrival. The flag b, set at creation, allows one blast and then
 * freezes the list.
 */
#include "game/boosters/Rocket.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/flight/PlayerMovement.h"
#include "game/hazards/Missile.h"
#include "game/state/GameManager.h"

void Rocket::reflect(engine::Reflector& r) {
    engine::field(r, "speed", speed, engine::required);
    engine::field(r, "rotationSpeed", rotationSpeed, engine::required);
    engine::field(r, "explosionParticlesPrefab", explosionParticlesPrefab);
}

void Rocket::onCreate() {
    rb = object().getComponent<engine::Rigidbody>();
    b = true;
}

void Rocket::onFixedUpdate() {
    const engine::Vec2 at = transform().position().xy();
    const engine::Vec2 d = engine::normalize(target - at);
    const engine::Vec2 u = upAxis(transform().rotation());
    const float dt = world().time().fixedDeltaTime;
    if (!rb) return;
    // The same law as the missiles': harder the further the nose is off.
    rb->setAngularVelocity(missileTurn(d, u) * rotationSpeed * dt);
    // Moves along the nose, not straight at the target, so the path curves as the body turns;
    // speed 2 with a 0.02 step advances 0.04.
    rb->movePosition(at + u * (speed * dt));
}

void Rocket::onUpdate() {
    if (b && engine::distance(transform().position().xy(), target) <= 0.05f) {
        // Cleared before the blast, so a trigger event raised while explode() walks obstacles
        // cannot change that list.
        b = false;
        explode();
    }
    const engine::Vec3 p = transform().position();
    if (p.z != 0.0f) transform().setPosition({p.x, p.y, 0.0f});
}

namespace {

bool blastTakes(const engine::Object& o) { return o.compareTag("Obstacle") || o.compareTag("Player"); }

}  // namespace

void Rocket::onTriggerEnter(engine::Collider& other) {
    if (!b || !blastTakes(other.object())) return;
    obstacles.emplace_back(&other.object());
}

void Rocket::onTriggerExit(engine::Collider& other) {
    if (!b || !blastTakes(other.object())) return;
    for (auto it = obstacles.begin(); it != obstacles.end(); ++it) {
        if (it->get() == &other.object()) {
            // Drops one entry per exit: an object that entered through two colliders is listed
            // twice and stays in range until both leave.
            obstacles.erase(it);
            return;
        }
    }
}

void Rocket::explode() {
    if (explosionParticlesPrefab)
        engine::instantiate(explosionParticlesPrefab, transform().position(), 0.0f);
    bool playerHit = false;
    for (const auto& o : obstacles) {
        // An object listed twice is already pending on its second turn, so it is hit once.
        if (!o || o->destroyPending()) continue;
        if (o->compareTag("Player")) {
            // The player's own destruction plays the explosion.
            if (PlayerMovement* pm = o->getComponent<PlayerMovement>()) pm->endGame();
            playerHit = true;
        }
        world().destroy(*o);
    }
    if (!playerHit) {
        if (GameManager* gm = GameManager::get()) gm->playSound("Explosion", true);
    }
    world().destroy(object());
}
