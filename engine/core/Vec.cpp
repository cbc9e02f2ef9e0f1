/*
 * Normalises vectors, interpolates with a clamped factor and moves values toward a target with
 * damped motion. No state is kept here: smoothing carries its speed between calls in the caller's
 * velocity, so each moving value needs its own variable. The 2D and 3D forms share one template,
 * and the scalar form repeats its steps.
 */
#include "engine/core/Vec.h"

#include <algorithm>

namespace engine {

Vec2 normalize(Vec2 v) {
    float m = v.magnitude();
    return m > 0.00001f ? v / m : Vec2{};
}

Vec3 normalize(Vec3 v) {
    float m = v.magnitude();
    return m > 0.00001f ? v / m : Vec3{};
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Color lerp(const Color& a, const Color& b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

namespace {

// Shared by the 2D and 3D forms; V needs +, -, * float, dot and magnitude.
template <class V>
V smoothDampImpl(V current, V target, V& velocity, float smoothTime, float maxSpeed, float dt) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    float t = std::max(0.0001f, smoothTime);
    float omega = 2.0f / t;
    float x = omega * dt;
    // Approximates exp(-x): x = 1 gives 1 / 2.715, about 0.368.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    V change = current - target;
    float maxChange = maxSpeed * t;
    float len = change.magnitude();
    if (len > maxChange) change = change * (maxChange / len);
    // Equals target unless the distance was capped; measuring from here makes a step with dt = 0
    // return current.
    V shiftedTarget = current - change;
    V temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * e;
    V output = shiftedTarget + (change + temp) * e;
    if (dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = V{};
    }
    return output;
}

}  // namespace

Vec2 smoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float maxSpeed,
                float dt) {
    return smoothDampImpl(current, target, velocity, smoothTime, maxSpeed, dt);
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float dt) {
    return smoothDampImpl(current, target, velocity, smoothTime, maxSpeed, dt);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float dt) {
    float t = std::max(0.0001f, smoothTime);
    float omega = 2.0f / t;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // std::clamp needs its low bound no higher than its high one, so maxSpeed must not be
    // negative.
    float change = std::clamp(current - target, -maxSpeed * t, maxSpeed * t);
    float shiftedTarget = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = shiftedTarget + (change + temp) * e;
    // Going from 0 to 10, an output of 10.5 gives 10 * 0.5 > 0, so the result becomes 10.
    if ((target - current) * (output - target) > 0.0f) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

}  // namespace engine
