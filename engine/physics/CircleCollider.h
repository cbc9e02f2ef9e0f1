#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A disc of `radius` around the object's position plus `offset`.
class CircleCollider : public Collider {
public:
    Watched<float, Collider> radius{this, 0.5f};  // world units before scale

    void reflect(Reflector& r) override;
    void describe(Shape& out) const override;
    bool sameShape(const Shape& built, Shape& scratch) const override;
};

}  // namespace engine
