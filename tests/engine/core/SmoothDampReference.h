#pragma once
// The approach step written out once from its formula, with an unlimited
// maximum speed, for the tests to check the engine's smoothDamp and the
// player's movement against. VecTest pins it to values worked out by hand.
#include <algorithm>

#include "engine/core/Vec.h"

namespace reference {

inline engine::Vec2 smoothDamp(engine::Vec2 current, engine::Vec2 target, engine::Vec2& velocity,
                               float smoothTime, float dt) {
    const float T = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / T;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const engine::Vec2 change = current - target;
    const engine::Vec2 shiftedTarget = current - change;
    const engine::Vec2 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * e;
    engine::Vec2 out = shiftedTarget + (change + temp) * e;
    if (engine::dot(target - current, out - target) > 0) {  // would pass the target
        out = target;
        velocity = {};
    }
    return out;
}

}  // namespace reference
