#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A rectangle of `size`, centred on the object's position plus `offset`.
class BoxCollider : public Collider {
public:
    Watched<Vec2, Collider> size{this, {1.0f, 1.0f}};  // full width and height before scale

    void reflect(Reflector& r) override;
    void describe(Shape& out) const override;
    bool sameShape(const Shape& built, Shape& scratch) const override;
};

}  // namespace engine
