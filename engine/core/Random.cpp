#include "engine/core/Random.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {
namespace {

// std::uniform_real_distribution<float> over a 64-bit engine, written out
// (particles draw a handful of these per particle): the same arithmetic as
// libstdc++'s generate_canonical, so the same numbers, without the
// long-double bookkeeping and the library call for nextafter.
template <class Engine>
float canonical(Engine& g) {
    const float u = static_cast<float>(g()) * 0x1p-64f;
    return u >= 1.0f ? 0x1.fffffep-1f : u;
}
template <class Engine>
float uniform(Engine& g, float a, float b) {
    return canonical(g) * (b - a) + a;
}
// nextafter(x, +infinity).
float nextUp(float x) {
    if (std::isnan(x) || x == INFINITY) return x;
    if (x == 0.0f) return std::numeric_limits<float>::denorm_min();
    const auto bits = std::bit_cast<std::uint32_t>(x);
    return std::bit_cast<float>(x > 0.0f ? bits + 1 : bits - 1);
}

}  // namespace

template <class Engine>
int BasicRandom<Engine>::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(rng_);
}

template <class Engine>
float BasicRandom<Engine>::range(float min, float max) {
    if (max < min) std::swap(min, max);
    const float v = uniform(rng_, min, nextUp(max));
    return v > max ? max : v;
}

template <class Engine>
float BasicRandom<Engine>::value() {
    return range(0.0f, 1.0f);
}

template <class Engine>
Vec3 BasicRandom<Engine>::onUnitSphere() {
    // Normal deviates give a direction uniform over the sphere.
    std::normal_distribution<float> n(0.0f, 1.0f);
    for (;;) {
        Vec3 v{n(rng_), n(rng_), n(rng_)};
        float m = v.magnitude();
        if (m > 1e-6f) return v / m;
    }
}

template <class Engine>
Vec2 BasicRandom<Engine>::insideUnitCircle() {
    for (;;) {
        const float x = uniform(rng_, -1.0f, 1.0f);
        Vec2 v{x, uniform(rng_, -1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

template class BasicRandom<std::mt19937_64>;
template class BasicRandom<SplitMix64>;

}  // namespace engine
