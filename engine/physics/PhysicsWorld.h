#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Vec.h"
#include "engine/core/World.h"

namespace engine {

class Collider;
class Rigidbody;

// The 2D physics of a World. Made on demand by the first Rigidbody or
// Collider that is enabled; steps only inside the frame loop's physics steps.
//
// One physics step (fixedStep, after every component's onFixedUpdate):
//   1. bring the solver up to date with the scene: colliders added, removed,
//      reparented or edited, transforms moved by hand (bodies teleport there);
//   2. apply this step's movePosition / moveRotation;
//   3. step the solver;
//   4. write the poses of dynamic and kinematic bodies back to their transforms;
//   5. deliver the contact begin/end events the solver reported, in order.
// Nothing from the game runs inside the solver.
//
// Step 1 looks only at what changed: objects report their moves, reparenting
// and layer changes (Object::watchChanges), and the physics components'
// fields report assignments (Watched), so a scene of thousands of bodies
// that only the solver moves costs nothing here.
//
// Contact ends caused by removing a collider or body (disable, destroy,
// deactivating the object, changing isTrigger or the body type) are delivered
// at once, while both colliders still exist, to the sides that were told of
// the beginning. A side whose object is inactive or being destroyed is told
// nothing. Each begin is matched by exactly one end.
//
// Triggers report every overlap, whatever the bodies: static and kinematic
// triggers see static and kinematic colliders too (the solver itself only
// pairs shapes where one side is dynamic, so such triggers ride on a hidden
// dynamic body without gravity that moves in lockstep with theirs). Solid
// kinematic and static colliders never touch each other. Bodies never
// sleep: a static collider moved by hand into a resting body must still be
// reported. (A kinematic body at rest that holds only triggers does, once
// placed by hand: it still meets everything it met awake.)
class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    Vec2 gravity() const { return gravity_; }
    void setGravity(Vec2 g);

    void fixedStep(float dt) override;
    // The scene's objects are about to go all at once: their contacts end
    // without telling anyone, until the next step.
    void sceneUnloading() override;
    void objectChanged(Object& o) override;
    void watchedObjectFreed(Object& o) override;

    // Colliders whose shape holds the point / touches the disc, triggers
    // included, each once. Scene changes since the last step are taken in
    // first, so a collider added this frame is found.
    std::vector<Collider*> overlapPoint(Vec2 p);
    std::vector<Collider*> overlapCircle(Vec2 centre, float radius);

    struct RaycastHit {
        Collider* collider = nullptr;
        Vec2 point;
        Vec2 normal;
        float distance = 0.0f;
    };
    // The nearest collider along the ray within maxDistance (direction need
    // not be unit length). Triggers count unless `includeTriggers` is false.
    std::optional<RaycastHit> raycast(Vec2 origin, Vec2 direction, float maxDistance,
                                      bool includeTriggers = true);

    // Takes in scene changes without stepping (queries do this themselves).
    void sync();

    // Solver bodies and touching contacts, for tests and benchmarks.
    int solverBodyCount() const;
    // Solver bodies made since the world began, destroyed ones included.
    int solverBodiesMade() const;
    int touchingContactCount() const;

    struct Impl;

private:
    friend class Collider;
    friend class Rigidbody;
    Vec2 gravity_{0.0f, -9.81f};
    std::unique_ptr<Impl> impl_;
};

namespace physics {
// The same queries for code that holds only the World; empty when the world
// has no physics yet. The input module delivers presses through overlapPoint.
std::vector<Collider*> overlapPoint(World& world, Vec2 p);
std::vector<Collider*> overlapCircle(World& world, Vec2 centre, float radius);
}  // namespace physics

}  // namespace engine
