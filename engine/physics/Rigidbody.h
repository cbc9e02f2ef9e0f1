#pragma once
#include <cstdint>
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Vec.h"
#include "engine/physics/Watched.h"

namespace engine {

class PhysicsWorld;

// A 2D rigid body. Every Collider on this object or below it (down to the next
// Rigidbody) belongs to it and moves with it. Dynamic bodies are moved by the
// solver, kinematic ones only by their velocity and movePosition, static ones
// only when their transform is moved by hand.
//
// Scene fields are read live: a change made by code takes effect at the next
// physics step (they are Watched, like a collider's).
class Rigidbody : public Component {
public:
    enum class BodyType { Dynamic, Kinematic, Static };

    Watched<BodyType, Rigidbody> bodyType{this, BodyType::Dynamic};  // solver, velocity or nothing
    Watched<float, Rigidbody> gravityScale{this, 1.0f};              // times the world's gravity
    Watched<float, Rigidbody> mass{this,
                                   1.0f};  // kilograms; shared out over the colliders by their area
    Watched<float, Rigidbody> linearDrag{this, 0.0f};    // per second
    Watched<float, Rigidbody> angularDrag{this, 0.05f};  // per second
    Watched<bool, Rigidbody> freezeRotation{this, false};  // true: contacts never turn it

    static constexpr std::uint8_t kindMarkValue = 2;  // see Component::kindMark
    Rigidbody() { setKindMark(kindMarkValue); }
    ~Rigidbody() override;
    void reflect(Reflector& r) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // World units per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    // Brings the body to `p` (world units) during the next physics step by
    // giving it exactly the velocity that gets it there, and afterwards gives
    // it back the velocity it had before. Pushes what is in the way (and is
    // stopped by walls when dynamic), unlike a teleport. The last call before
    // a step wins.
    void movePosition(Vec2 p);
    void moveRotation(float degrees);

    // Pose as the physics world has it (the transform between steps).
    Vec2 position() const;
    float rotation() const;  // degrees

    // Newtons, applied during the next step only.
    void addForce(Vec2 f);

    // A field was assigned: look at this body again at the next step.
    void fieldEdited();

private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    std::uint32_t state_ = 0;  // index + 1 into the physics world's bodies; 0 = none
    // Kept while the body does not exist yet (before the first step).
    Vec2 pendingVelocity_{};
    float pendingAngularVelocity_ = 0.0f;
};

std::span<const char* const> enumNames(Rigidbody::BodyType);

}  // namespace engine
