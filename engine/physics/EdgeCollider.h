#pragma once
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

// An open chain of line segments through `points`, solid from both sides:
// ground lines and walls that enclose nothing.
class EdgeCollider : public Collider {
public:
    Watched<std::vector<Vec2>, Collider> points{this, {{-0.5f, 0.0f}, {0.5f, 0.0f}}};  // 2 or more

    void reflect(Reflector& r) override;
    void describe(Shape& out) const override;
};

}  // namespace engine
