#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vec.h"
#include "engine/physics/Watched.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

// An axis-aligned box in world units.
struct Bounds {
    Vec2 min{}, max{};
    Vec2 centre() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// Base of the shapes that take part in contacts. A collider belongs to the
// nearest Rigidbody on its object or above it; with none it is static and
// moves only when its object is moved by hand. Shapes follow the object's
// position, rotation and lossy scale (circles take the larger axis).
//
// Fields are read live: a change made by code (isTrigger, offset, radius...)
// takes effect at the next physics step. Changing isTrigger, or disabling the
// collider, ends its contacts with exit events. The fields are Watched, so an
// assignment tells the physics world which collider to look at again.
class Collider : public Component {
public:
    Watched<Vec2, Collider> offset{this, {}};  // in the object's local space, before scale
    Watched<bool, Collider> isTrigger{this, false};  // true: reports overlaps, blocks nothing
    Watched<float, Collider> density{this, 1.0f};    // shares the body's mass out between colliders
    Watched<float, Collider> friction{this, 0.4f};   // 0 = slides freely; a contact mixes both
    Watched<float, Collider> bounciness{this, 0.0f};  // 0 = no bounce, 1 = back at full speed

    static constexpr std::uint8_t kindMarkValue = 1;  // see Component::kindMark
    Collider() { setKindMark(kindMarkValue); }
    ~Collider() override;
    void reflect(Reflector& r) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The Rigidbody this collider moves with, or null when it is static (or
    // not in the physics world at all).
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape.
    Bounds bounds() const;
    bool overlapPoint(Vec2 worldPoint) const;

    // The outline in the object's local space, offset applied, scale not.
    struct Shape {
        enum class Kind { None, Circle, Polygon, Edges };
        Kind kind = Kind::None;
        Vec2 centre{};
        float radius = 0.0f;
        std::vector<Vec2> points;  // polygon outline, or the edge chain
        bool operator==(const Shape&) const = default;
    };
    virtual void describe(Shape& out) const = 0;
    // Whether describe() would give `built` (checked every physics step to
    // notice edits; `scratch` spares an allocation).
    virtual bool sameShape(const Shape& built, Shape& scratch) const;

    // A field was assigned: look at this collider again at the next step.
    void fieldEdited();

private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    std::uint32_t state_ = 0;  // index + 1 into the physics world's colliders; 0 = none
};

}  // namespace engine
