/*
 * Ties a collider component to the physics world: enabling registers it, disabling or destroying
 * takes it out, and an assigned field queues it for another look. The bounds and overlapPoint
 * queries sync first, so they see edits made since the last step, then read the solver's fixtures
 * through state_. With no fixtures to measure, bounds works from the described outline and the
 * transform instead.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"

namespace engine {

Collider::~Collider() {
    // Normally onDisable has already taken the collider out; this only
    // covers a component freed without its hooks.
    if (physics_) physics_->impl_->removeCollider(*this, false);
}

void Collider::reflect(Reflector& r) {
    field(r, "offset", offset);
    field(r, "isTrigger", isTrigger);
    field(r, "density", density);
    field(r, "friction", friction);
    field(r, "bounciness", bounciness);
}

void Collider::onEnable() {
    // Already registered: adding it again would take a second slot while the first still pointed
    // here.
    if (physics_) return;
    world().ensureSystem<PhysicsWorld>().impl_->addCollider(*this);
}

void Collider::onDisable() {
    if (physics_) physics_->impl_->removeCollider(*this, true);
}

void Collider::onDestroy() {
    // After onDisable this does nothing, since removeCollider clears physics_.
    if (physics_) physics_->impl_->removeCollider(*this, true);
}

void Collider::fieldEdited() {
    if (physics_ && state_) physics_->impl_->markColliderEdited(state_ - 1);
}

bool Collider::sameShape(const Shape& built, Shape& scratch) const {
    describe(scratch);
    return scratch == built;
}

Rigidbody* Collider::attachedRigidbody() const {
    if (physics_ && state_) {
        const auto& cs = physics_->impl_->colliders[state_ - 1];
        // The body is 0 while the collider waits to be attached, and the hierarchy search below
        // answers instead. A static group has a null rb, so null is returned for it.
        if (cs.body) return physics_->impl_->bodies[cs.body - 1].rb;
    }
    return object().getComponentInParent<Rigidbody>();
}

Bounds Collider::bounds() const {
    if (physics_ && state_) {
        physics_->sync();
        // The sync can deliver exit events, and a handler that disables this collider clears
        // state_.
        if (!state_) return {};
        const auto& cs = physics_->impl_->colliders[state_ - 1];
        b2AABB box;
        bool any = false;
        for (const b2Fixture* f : cs.fixtures) {
            const b2Shape* s = f->GetShape();
            for (int i = 0; i < s->GetChildCount(); ++i) {
                b2AABB one;
                s->ComputeAABB(&one, f->GetBody()->GetTransform(), i);
                // A circle's m_radius is its real size, so only the other shapes are shrunk.
                if (s->GetType() != b2Shape::e_circle) {
                    // Without the solver's thin skin round polygons and edges.
                    const b2Vec2 skin(s->m_radius, s->m_radius);
                    one.lowerBound += skin;
                    one.upperBound -= skin;
                }
                if (any) {
                    box.Combine(one);
                } else {
                    box = one;
                    any = true;
                }
            }
        }
        // No fixtures: the collider is held out of the world or its shape was too small to build.
        if (any)
            return {{box.lowerBound.x, box.lowerBound.y}, {box.upperBound.x, box.upperBound.y}};
    }
    // Not in the physics world: the outline through the transform.
    Shape s;
    describe(s);
    const Transform& t = transform();
    Bounds b;
    bool any = false;
    auto add = [&](Vec2 p) {
        if (!any) {
            // The first point seeds both corners; growing from the zero box would always take in
            // the origin.
            b.min = b.max = p;
            any = true;
        }
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    };
    if (s.kind == Shape::Kind::Circle) {
        const Vec3 sc = t.lossyScale();
        // A mirrored axis counts by its size: radius 0.5 under scale (2, -3) gives 1.5.
        const float r = s.radius * std::max(std::fabs(sc.x), std::fabs(sc.y));
        const Vec2 c = t.transformPoint(Vec3(s.centre)).xy();
        add(c - Vec2{r, r});
        add(c + Vec2{r, r});
    } else {
        // Each corner is transformed before measuring, so a turned box gets the upright box around
        // its turned corners.
        for (Vec2 p : s.points) add(t.transformPoint(Vec3(p)).xy());
    }
    return b;
}

bool Collider::overlapPoint(Vec2 p) const {
    if (!physics_ || !state_) return false;
    physics_->sync();
    if (!state_) return false;
    for (const b2Fixture* f : physics_->impl_->colliders[state_ - 1].fixtures)
        if (f->TestPoint({p.x, p.y})) return true;
    return false;
}

}  // namespace engine
