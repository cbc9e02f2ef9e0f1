/*
 * Gives the physics world a box as four corners around the offset, and checks for edits by
 * comparing just two of them.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/scene/Reflect.h"

namespace engine {

void BoxCollider::reflect(Reflector& r) {
    Collider::reflect(r);
    field(r, "size", size);
}

void BoxCollider::describe(Shape& out) const {
    out.kind = Shape::Kind::Polygon;
    out.centre = offset;
    out.radius = 0.0f;
    const Vec2 h = size.get() * 0.5f;
    const Vec2 o = offset;
    out.points.clear();
    out.points.push_back(o + Vec2{-h.x, -h.y});
    out.points.push_back(o + Vec2{h.x, -h.y});
    out.points.push_back(o + Vec2{h.x, h.y});
    out.points.push_back(o + Vec2{-h.x, h.y});
}

bool BoxCollider::sameShape(const Shape& built, Shape&) const {
    const Vec2 h = size.get() * 0.5f;
    const Vec2 o = offset;
    // Corners 0 and 2 are opposite, so they fix the box: size {2, 1} at offset {3, 0} gives (2,
    // -0.5) and (4, 0.5). This relies on the corner order in describe.
    return built.kind == Shape::Kind::Polygon && built.points.size() == 4 &&
           built.points[0] == o - h && built.points[2] == o + h;
}

}  // namespace engine
