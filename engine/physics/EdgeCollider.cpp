/*
 * Hands the chain's points, each shifted by the offset, to the physics world; edits are found by
 * the base class's full comparison.
 */
#include "engine/physics/EdgeCollider.h"

#include "engine/scene/Reflect.h"

namespace engine {

void EdgeCollider::reflect(Reflector& r) {
    Collider::reflect(r);
    field(r, "points", points);
}

void EdgeCollider::describe(Shape& out) const {
    out.kind = Shape::Kind::Edges;
    out.centre = offset;
    out.radius = 0.0f;
    out.points.clear();
    for (Vec2 p : points.get()) out.points.push_back(p + offset);
}

}  // namespace engine
