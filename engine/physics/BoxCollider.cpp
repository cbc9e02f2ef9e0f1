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
    const Vec2 h = size * 0.5f;
    out.points.clear();
    out.points.push_back(offset + Vec2{-h.x, -h.y});
    out.points.push_back(offset + Vec2{h.x, -h.y});
    out.points.push_back(offset + Vec2{h.x, h.y});
    out.points.push_back(offset + Vec2{-h.x, h.y});
}

bool BoxCollider::sameShape(const Shape& built, Shape&) const {
    const Vec2 h = size * 0.5f;
    return built.kind == Shape::Kind::Polygon && built.points.size() == 4 &&
           built.points[0] == offset - h && built.points[2] == offset + h;
}

}  // namespace engine
