#include "engine/core/Random.h"

#include <cmath>

namespace engine {

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(rng_);
}

float Random::range(float min, float max) {
    if (max < min) std::swap(min, max);
    std::uniform_real_distribution<float> d(min, std::nextafter(max, INFINITY));
    float v = d(rng_);
    return v > max ? max : v;
}

float Random::value() { return range(0.0f, 1.0f); }

Vec3 Random::onUnitSphere() {
    // Normal deviates give a direction uniform over the sphere.
    std::normal_distribution<float> n(0.0f, 1.0f);
    for (;;) {
        Vec3 v{n(rng_), n(rng_), n(rng_)};
        float m = v.magnitude();
        if (m > 1e-6f) return v / m;
    }
}

Vec2 Random::insideUnitCircle() {
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (;;) {
        Vec2 v{d(rng_), d(rng_)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

}  // namespace engine
