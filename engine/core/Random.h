#pragma once
#include <cstdint>
#include <random>

#include "engine/core/Vec.h"

namespace engine {

// A 64-bit generator with a single word of state (SplitMix64), for the many
// small users that each keep their own sequence: every particle system has
// one, and the Mersenne twister's 2.5 KB would be most of its memory.
class SplitMix64 {
public:
    using result_type = std::uint64_t;
    explicit SplitMix64(std::uint64_t seed = 0) : state_(seed) {}
    void seed(std::uint64_t s) { state_ = s; }
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }
    result_type operator()() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

// Seedable random numbers for the game; the headless runner seeds it so that
// a run is repeatable.
template <class Engine>
class BasicRandom {
public:
    explicit BasicRandom(std::uint64_t seed = 12345) : rng_(seed) {}
    void seed(std::uint64_t s) { rng_.seed(s); }

    // [minInclusive, maxExclusive); returns min when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // [min, max], both ends included.
    float range(float min, float max);
    float value();             // [0, 1]
    Vec3 onUnitSphere();       // uniformly distributed, length 1
    Vec2 insideUnitCircle();   // uniformly distributed, length <= 1

private:
    Engine rng_;
};

// The world's numbers.
using Random = BasicRandom<std::mt19937_64>;
// The same draws over SplitMix64: 8 bytes of state.
using SmallRandom = BasicRandom<SplitMix64>;

extern template class BasicRandom<std::mt19937_64>;
extern template class BasicRandom<SplitMix64>;

}  // namespace engine
