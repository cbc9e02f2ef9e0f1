#pragma once
#include "engine/core/Vec.h"

namespace engine {

class Collider;
class Object;
class Rigidbody;

// What a collision handler is told about the collider it touched. Valid only
// for the duration of the call: keep Refs, not these pointers.
//
// From the receiver's point of view: `collider` is the other collider,
// `otherCollider` is the receiver's own one (the pairing the scenes' code was
// written against).
struct Collision {
    Collider* collider = nullptr;       // the other collider
    Collider* otherCollider = nullptr;  // ours
    Rigidbody* rigidbody = nullptr;     // the other collider's body, null when it has none

    // Up to two points where the shapes touch, in world space. Empty on exit.
    int contactCount = 0;
    Vec2 points[2];
    // Unit normal pointing from the other collider toward ours (it pushes us
    // away from them). Zero on exit.
    Vec2 normal;
    // The other side's velocity minus ours at the first contact point, in
    // world units per second, as it was when the contact began.
    Vec2 relativeVelocity;

    // The object holding the other rigid body, or the other collider's own
    // object when it has none. This is the object whose tag a collision tests.
    Object& object() const;
    Object& bodyObject() const { return object(); }
};

}  // namespace engine
