/*
 * Describes a disc by centre and radius, and spots edits by comparing those fields directly.
 */
#include "engine/physics/CircleCollider.h"

#include "engine/scene/Reflect.h"

namespace engine {

void CircleCollider::reflect(Reflector& r) {
    Collider::reflect(r);
    field(r, "radius", radius);
}

void CircleCollider::describe(Shape& out) const {
    out.kind = Shape::Kind::Circle;
    out.centre = offset;
    out.radius = radius;
    // The caller may pass a Shape it has filled before, so old points must go.
    out.points.clear();
}

bool CircleCollider::sameShape(const Shape& built, Shape&) const {
    return built.kind == Shape::Kind::Circle && built.radius == radius && built.centre == offset;
}

}  // namespace engine
