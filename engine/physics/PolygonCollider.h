#pragma once
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

// A closed outline. Concave outlines and ones with many corners are split
// into convex pieces internally; contacts are still reported once per
// collider.
class PolygonCollider : public Collider {
public:
    Watched<std::vector<Vec2>, Collider> points{
        this, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};  // corners, 3 or more

    void reflect(Reflector& r) override;
    void describe(Shape& out) const override;
};

}  // namespace engine
