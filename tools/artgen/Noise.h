#pragma once
#include <array>
#include <cstdint>

namespace artgen {

// Deterministic gradient noise (Perlin's improved noise) and cellular noise.
// Everything is built from a fixed seed, so every run paints the same pixels.
class Noise {
public:
    explicit Noise(uint32_t seed);

    // Roughly in [-1, 1]. With periodX > 0 the value repeats every periodX units
    // along x, which makes horizontally tileable backgrounds.
    float perlin(float x, float y, float z, int periodX = 0) const;

    // Sum of octaves, each at twice the frequency and `gain` times the amplitude,
    // normalised back to about [-1, 1]. The period doubles with the frequency.
    float fbm(float x, float y, float z, int octaves, int periodX = 0, float gain = 0.5f) const;

    // 1 on the creases of the noise, falling towards 0 away from them: cracks, veins.
    float ridged(float x, float y, float z, int octaves, float gain = 0.5f, int periodX = 0) const;

    // Distance to the nearest (f1) and second nearest (f2) feature point of a
    // jittered grid, and a hash in [0, 1) of the nearest cell.
    struct Cell {
        float f1, f2, id;
        float px, py, pz;  // the nearest feature point
    };
    Cell cells(float x, float y, float z) const;

    // Calls fn(distance, id) for the feature points of the 27 cells around
    // (x, y, z): for features that must not be cut at cell borders (craters).
    template <typename Fn>
    void features(float x, float y, float z, Fn&& fn) const {
        int ix = fastFloor(x), iy = fastFloor(y), iz = fastFloor(z);
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    float px, py, pz, id;
                    feature(ix + dx, iy + dy, iz + dz, px, py, pz, id);
                    float ddx = px - x, ddy = py - y, ddz = pz - z;
                    fn(ddx * ddx + ddy * ddy + ddz * ddz, id);
                }
    }

private:
    std::array<uint8_t, 512> perm{};
    static int fastFloor(float v) { return static_cast<int>(v) - (v < static_cast<int>(v) ? 1 : 0); }
    void feature(int cx, int cy, int cz, float& px, float& py, float& pz, float& id) const;
    float gradient(int hash, float x, float y, float z) const;
    uint32_t hash3(int x, int y, int z) const;
};

// Small deterministic generator (splitmix64) for placing stars and such.
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t next();
    float uniform(float lo = 0.0f, float hi = 1.0f);
    int below(int n);

private:
    uint64_t state;
};

// Hash of a pixel position in [0, 1): ordered-looking dither without a pattern.
float pixelHash(int x, int y, uint32_t salt = 0);

}  // namespace artgen
