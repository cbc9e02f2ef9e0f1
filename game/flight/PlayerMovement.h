#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

namespace engine {
class Rigidbody;
class SpriteRenderer;
}  // namespace engine
class InputManager;

// The player's object: a small planet that chases a steering target
// (`newPos`) with a smooth-damp approach. Swipes (InputManager), gravity wells
// (AddGravity) and teleports move the target; obstacles destroy the object
// and the finish stops it.
//
// Frame order this relies on: the physics step consumes the swipe offset the
// input manager gathered in the previous frame's onUpdate, and the gravity
// wells add their pull in onLateUpdate, before the next frame's physics steps.
class PlayerMovement : public engine::Component {
public:
    // Scene fields. `rb`, `inputMan` and the two screens are required.
    engine::Ref<engine::Rigidbody> rb;   // the object's own body, moved each physics step
    engine::Ref<InputManager> inputMan;  // the level's swipe input
    float smoothTime = 0.05f;  // seconds
    engine::Ref<engine::Object> gameOverCanvas;        // enabled by the destruction
    engine::Ref<engine::Object> levelCompletedCanvas;  // enabled by the finish
    engine::Asset<engine::Template> effectPrefabForPlanet;  // replaced by the skin's effect
    engine::Asset<engine::Template> effectPrefabForMoons;   // may be empty

    void reflect(engine::Reflector& r) override;
    void onStart() override;
    void onFixedUpdate() override;  // the movement law and the wall rule
    void onCollisionEnter(const engine::Collision& c) override;
    void onCollisionExit(const engine::Collision& c) override;
    void onTriggerEnter(engine::Collider& other) override;

    // Write-only properties.
    void isMovementEnabled(bool b) { isAbletoMove = b; }
    void gravityInfluence(engine::Vec2 v) { newPos += v; }  // called by every well in range
    void setNewPos(engine::Vec2 p);

    // In the input manager's movePlayer list: adds the swipe offset.
    void setNewPosition();
    // The destruction sequence (the rocket's blast calls it too).
    void endGame();
    // Bound in scenes: starts the level clock and frees the object at once.
    void enableMovementAfterSomeTime();

    // For tests and the debug overlay.
    engine::Vec2 target() const { return newPos; }
    engine::Vec2 velocity() const { return vel; }
    bool canMove() const { return isAbletoMove; }
    bool touchingWall() const { return collidingWithWall; }

private:
    void stopMovement();
    void spawnEffects();

    std::vector<engine::Ref<engine::Object>> moons;  // the direct children, from start
    bool isAbletoMove = false;
    engine::Ref<engine::SpriteRenderer> sr;
    engine::Vec2 newPos;
    engine::Vec2 pos;
    engine::Vec2 vel;
    bool collidingWithWall = false;
};
