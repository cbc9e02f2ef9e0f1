/*
 * Lists the corners for scenes and fills a Shape for the physics code.
 */
#include "engine/physics/PolygonCollider.h"

#include "engine/scene/Reflect.h"

namespace engine {

void PolygonCollider::reflect(Reflector& r) {
    Collider::reflect(r);
    field(r, "points", points);
}

void PolygonCollider::describe(Shape& out) const {
    out.kind = Shape::Kind::Polygon;
    out.centre = offset;
    out.radius = 0.0f;
    out.points.clear();
    // With offset (1, 0), corner (0.5, 0.5) becomes (1.5, 0.5).
    for (Vec2 p : points.get()) out.points.push_back(p + offset);
}

}  // namespace engine
