/*
 * Moves the player's planet toward a steering target in the physics steps and turns contacts into
 * the outcome of a level. The fixed update takes in the pending swipe, eases the position toward
 * the target and passes it to the body. Tags on the touched objects choose what follows: a wall
 * sets a flag that the fixed update reads, while an obstacle leads through endGame to stopMovement
 * and spawnEffects, which destroys the object.
 */
#include "game/flight/PlayerMovement.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Vibration.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flight/InputManager.h"
#include "game/flight/Star.h"
#include "game/hazards/SphericalMovement.h"
#include "game/screens/InGameCanvas.h"
#include "game/state/GameManager.h"

void PlayerMovement::reflect(engine::Reflector& r) {
    engine::field(r, "rb", rb, engine::required);
    engine::field(r, "inputMan", inputMan, engine::required);
    engine::field(r, "smoothTime", smoothTime);
    engine::field(r, "gameOverCanvas", gameOverCanvas, engine::required);
    engine::field(r, "levelCompletedCanvas", levelCompletedCanvas, engine::required);
    engine::field(r, "effectPrefabForPlanet", effectPrefabForPlanet);
    engine::field(r, "effectPrefabForMoons", effectPrefabForMoons);
}

void PlayerMovement::onStart() {
    newPos = transform().position().xy();
    isAbletoMove = true;
    moons.clear();
    // The children are captured once, here; one attached later is neither stopped by stopMovement
    // nor given an effect by spawnEffects.
    for (std::size_t i = 0; i < object().childCount(); ++i) moons.emplace_back(object().child(i));
    sr = object().getComponent<engine::SpriteRenderer>();
    if (GameManager* gm = GameManager::get()) {
        if (sr) sr->setSprite(gm->getSkin());
        // This overwrites the scene's value whenever a GameManager exists, so the template's own
        // effect counts only without one.
        effectPrefabForPlanet = gm->getEffect();
    }
}

void PlayerMovement::onFixedUpdate() {
    engine::Rigidbody* body = rb.get();
    if (isAbletoMove) {
        // setNewPosition, then the input manager's reset.
        if (inputMan) inputMan->movePlayer.invoke();
        const float dt = world().time().fixedDeltaTime;
        // The damping reads and updates vel, which therefore has to survive from one step to the
        // next; INFINITY leaves the speed uncapped.
        pos = engine::smoothDamp(transform().position().xy(), newPos, vel, smoothTime, INFINITY, dt);
        if (body) body->movePosition(pos);
    }
    // A wall holding the object still drops the part of the target it keeps
    // out of reach, so the object does not press on after the swipe ends.
    const engine::Vec2 bodyVelocity = body ? body->velocity() : engine::Vec2{};
    if (newPos != engine::Vec2{} && bodyVelocity == engine::Vec2{} && collidingWithWall)
        newPos = transform().position().xy();
}

void PlayerMovement::onCollisionEnter(const engine::Collision& c) {
    engine::Object& other = c.bodyObject();
    if (other.compareTag("Obstacle")) endGame();
    if (other.compareTag("MainCamera")) collidingWithWall = true;
}

void PlayerMovement::onCollisionExit(const engine::Collision& c) {
    if (c.bodyObject().compareTag("MainCamera")) collidingWithWall = false;
}

void PlayerMovement::onTriggerEnter(engine::Collider& other) {
    engine::Object& o = other.object();
    if (o.compareTag("End")) {
        stopMovement();
        if (GameManager* gm = GameManager::get()) gm->playSound("Finish", true);
        if (levelCompletedCanvas) levelCompletedCanvas->setActive(true);
    }
    if (o.compareTag("Star")) {
        if (Star* s = o.getComponent<Star>()) s->thisStarIsCollected();
    }
    if (o.compareTag("Obstacle")) endGame();
}

// Movement is switched on again even after stopMovement. The transform is not touched here, so by
// itself this call makes the object glide to the point rather than jump there.
void PlayerMovement::setNewPos(engine::Vec2 p) {
    newPos = p;
    isAbletoMove = true;
}

void PlayerMovement::setNewPosition() {
    // When one frame runs several physics steps, only the first finds an offset, because reset
    // follows in the same list: a swipe of 0.5 moves the target by 0.5, not by 0.5 per step.
    if (inputMan) newPos += inputMan->direction();
}

void PlayerMovement::endGame() {
    // A second call in the frame the object is already going (the rocket's
    // blast and a contact together) would make every effect twice and, as
    // playSound toggles, pause the explosion it has just started.
    if (object().destroyPending()) return;
    if (gameOverCanvas) gameOverCanvas->setActive(true);
    stopMovement();
    spawnEffects();
}

void PlayerMovement::enableMovementAfterSomeTime() {
    if (InGameCanvas* hud = world().findObjectOfType<InGameCanvas>()) hud->countTime = true;
    isAbletoMove = true;
}

// The circling components are destroyed, not paused, so enabling movement later frees the planet
// but does not set its moons circling again.
void PlayerMovement::stopMovement() {
    isAbletoMove = false;
    for (auto& moon : moons) {
        if (!moon) continue;
        if (SphericalMovement* circling = moon->getComponent<SphericalMovement>())
            world().destroy(*circling);
    }
}

void PlayerMovement::spawnEffects() {
    if (effectPrefabForMoons) {
        for (auto& moon : moons)
            if (moon && moon->activeInHierarchy())
                engine::instantiate(effectPrefabForMoons, moon->transform().position(), 0.0f);
    }
    if (effectPrefabForPlanet)
        engine::instantiate(effectPrefabForPlanet, transform().position(), 0.0f);
    if (GameManager* gm = GameManager::get()) gm->playSound("Explosion", true);
    engine::platform::vibrate(150);
    // Destruction is requested last, after the positions for the effects have been read, and it is
    // what the destroyPending test in endGame looks for.
    world().destroy(object());
}
