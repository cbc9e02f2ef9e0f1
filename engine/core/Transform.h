#pragma once
#include "engine/core/Vec.h"

namespace engine {

class Object;

// An object's place in the world: local position, rotation and scale relative
// to its parent. The game is 2D, so rotation is one angle about z, in degrees
// (counter-clockwise, as the scene files store it); z of the position is kept
// and is used for draw depth by nobody but the cameras.
class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}

    Object& object() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    float localRotation() const { return localRotation_; }  // degrees
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(float degrees);
    void setLocalScale(Vec3 s);

    // World space, through every parent. A root's are its local ones, read
    // and written inline (every hazard moves itself every frame).
    Vec3 position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }
    float rotation() const {  // degrees
        return parent_ ? parent_->rotation() + localRotation_ : localRotation_;
    }
    Vec3 lossyScale() const;  // product of the scales up the chain
    // Keeps the local rotation and scale.
    void setPosition(Vec3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }
    void setRotation(float degrees) {
        setLocalRotation(parent_ ? degrees - parent_->rotation() : degrees);
    }

    Vec3 transformPoint(Vec3 local) const;         // local -> world
    // transformPoint on each of `n` points in place, the same values to the
    // bit (a sprite's four corners, every frame it moves).
    void transformPoints(Vec3* points, int n) const;
    Vec3 inverseTransformPoint(Vec3 world) const;  // world -> local

    void translate(Vec3 d) { setPosition(position() + d); }

    // Bumped by every change to this transform or any ancestor's; lets the
    // physics world notice that a body's object has been moved by hand.
    unsigned long long version() const;

private:
    friend class Object;
    // Counts as a change whatever the values (a new parent).
    void touch();
    Object& owner_;
    const Transform* parent_ = nullptr;  // the parent object's; kept by Object
    Vec3 localPosition_{};
    float localRotation_ = 0.0f;
    // The local rotation's cosine and sine, taken when it is set rather than
    // each time a point goes through (a fireball's sprite goes through two
    // rotated levels, four corners each, every frame it flies).
    float cos_ = 1.0f, sin_ = 0.0f;
    Vec3 localScale_{1, 1, 1};
    unsigned long long version_ = 0;
};

}  // namespace engine
