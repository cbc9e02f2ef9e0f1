#include "game/hazards/LinearMovement.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene/Reflect.h"

namespace {

constexpr const char* targetNames[] = {"target1", "target2"};

// Closer than this to its end point, the object turns toward the other one.
constexpr float turnDistance = 0.1f;

engine::Vec2 pointOf(const engine::Ref<engine::Object>& o) {
    return o ? o->transform().position().xy() : engine::Vec2{};
}

}  // namespace

std::span<const char* const> enumNames(LinearMovement::targets) { return targetNames; }

float linearStepFraction(bool constSpeed, float speed, float maxSpeed, float speedModifier,
                         float minSinValue, float dt, float& phase) {
    if (constSpeed) return speed * dt;
    // minSinValue is added after maxSpeed scales the sine (the circling
    // mover adds it before).
    const float t = dt * (minSinValue + maxSpeed * std::fabs(std::sin(phase)));
    phase += speedModifier;
    return t;
}

void LinearMovement::reflect(engine::Reflector& r) {
    engine::field(r, "pos1", pos1, engine::required);
    engine::field(r, "pos2", pos2, engine::required);
    engine::field(r, "startWithTargetNumber1", startWithTargetNumber1);
    engine::field(r, "constSpeed", constSpeed);
    engine::field(r, "speed", speed);
    engine::field(r, "maxSpeed", maxSpeed);
    engine::field(r, "speedModifier", speedModifier);
    engine::field(r, "minSinValue", minSinValue);
}

void LinearMovement::onCreate() {
    if (startWithTargetNumber1) {
        target = pointOf(pos1);
        currentTarget = target1;
    } else {
        target = pointOf(pos2);
        currentTarget = target2;
    }
    modifier = 0.0f;
}

void LinearMovement::onUpdate() {
    const float dt = world().time().deltaTime();
    const float t =
        linearStepFraction(constSpeed, speed, maxSpeed, speedModifier, minSinValue, dt, modifier);
    // lerp clamps t to [0, 1]: a step of 1 or more lands on the end point.
    const engine::Vec2 p = engine::lerp(transform().position().xy(), target, t);
    transform().setPosition({p.x, p.y, 0.0f});

    // The end points are read now, so an end point that moves is followed.
    if (engine::distance(p, target) < turnDistance) {
        if (currentTarget == target1) {
            target = pointOf(pos2);
            currentTarget = target2;
        } else {
            target = pointOf(pos1);
            currentTarget = target1;
        }
    }
}
