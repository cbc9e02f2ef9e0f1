#pragma once
#include <cstdint>
#include <random>

#include "engine/core/Vec.h"

namespace engine {

// Seedable random numbers for the game; the headless runner seeds it so that
// a run is repeatable.
class Random {
public:
    explicit Random(std::uint64_t seed = 12345) : rng_(seed) {}
    void seed(std::uint64_t s) { rng_.seed(s); }

    // [minInclusive, maxExclusive); returns min when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // [min, max], both ends included.
    float range(float min, float max);
    float value();             // [0, 1]
    Vec3 onUnitSphere();       // uniformly distributed, length 1
    Vec2 insideUnitCircle();   // uniformly distributed, length <= 1

private:
    std::mt19937_64 rng_;
};

}  // namespace engine
