/*
 * Turns a seed into a shuffled byte table and derives repeatable noise from it. The constructor
 * fills the table with the help of Rng, and the noise methods only read it afterwards, so they are
 * const and the same arguments give the same result. perlin blends gradients from the eight
 * corners of a unit cube, and fbm and ridged add up several perlin calls at rising frequency. The
 * cellular methods hash whole cell coordinates and cut one 32-bit result into a point position and
 * an id. pixelHash and Rng need no table.
 */
#include "tools/artgen/Noise.h"

#include <cmath>

namespace artgen {

namespace {

// The slope is zero at t = 0 and t = 1, so neighbouring lattice cells join without a crease.
float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float lerpf(float a, float b, float t) { return a + (b - a) * t; }
// C++ keeps the sign of the dividend in %, so -1 with period 8 gives -1 and is lifted to 7. A
// period of zero or less turns wrapping off.
int wrap(int i, int period) {
    if (period <= 0) return i;
    int m = i % period;
    return m < 0 ? m + period : m;
}

}  // namespace

Noise::Noise(uint32_t seed) {
    for (int i = 0; i < 256; ++i) perm[i] = static_cast<uint8_t>(i);
    Rng rng(seed * 0x9E3779B97F4A7C15ull + 1);
    // Fisher-Yates shuffle: swapping keeps each byte value in the table exactly once, and j may
    // equal i.
    for (int i = 255; i > 0; --i) {
        int j = rng.below(i + 1);
        std::swap(perm[i], perm[j]);
    }
    // The second copy lets perlin look up perm[a] + b, at most 255 + 255 = 510, without masking.
    for (int i = 0; i < 256; ++i) perm[256 + i] = perm[i];
}

// The low four bits choose a direction, and the sum is its dot product with the offset: hash 0
// gives x + y, hash 14 gives y - x.
float Noise::gradient(int hash, float x, float y, float z) const {
    int h = hash & 15;
    float u = h < 8 ? x : y;
    float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

float Noise::perlin(float x, float y, float z, int periodX) const {
    float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    x -= fx;
    y -= fy;
    z -= fz;
    // Wrapping comes before the mask so the seam closes: with periodX 4, cell 3 has x0 = 3 and x1
    // = 0, the same corners that cell 0 starts from.
    int x0 = wrap(ix, periodX) & 255, x1 = wrap(ix + 1, periodX) & 255;
    int y0 = iy & 255, y1 = (iy + 1) & 255;
    int z0 = iz & 255, z1 = (iz + 1) & 255;
    auto h = [&](int a, int b, int c) { return perm[perm[perm[a] + b] + c]; };
    float u = fade(x), v = fade(y), w = fade(z);
    float n000 = gradient(h(x0, y0, z0), x, y, z);
    float n100 = gradient(h(x1, y0, z0), x - 1, y, z);
    float n010 = gradient(h(x0, y1, z0), x, y - 1, z);
    float n110 = gradient(h(x1, y1, z0), x - 1, y - 1, z);
    float n001 = gradient(h(x0, y0, z1), x, y, z - 1);
    float n101 = gradient(h(x1, y0, z1), x - 1, y, z - 1);
    float n011 = gradient(h(x0, y1, z1), x, y - 1, z - 1);
    float n111 = gradient(h(x1, y1, z1), x - 1, y - 1, z - 1);
    float nx00 = lerpf(n000, n100, u), nx10 = lerpf(n010, n110, u);
    float nx01 = lerpf(n001, n101, u), nx11 = lerpf(n011, n111, u);
    return lerpf(lerpf(nx00, nx10, v), lerpf(nx01, nx11, v), w);
}

float Noise::fbm(float x, float y, float z, int octaves, int periodX, float gain) const {
    float sum = 0, amp = 1, norm = 0;
    // Needs at least one octave, because norm stays 0 otherwise and the final division gives NaN.
    for (int o = 0; o < octaves; ++o) {
        sum += amp * perlin(x, y, z, periodX);
        norm += amp;
        amp *= gain;
        x *= 2;
        y *= 2;
        z *= 2;
        // x has just doubled, so the period must double too to span the same input width; 0 stays
        // 0 and means no period.
        periodX *= 2;
        // Shift each octave so lattice points of different octaves do not line up.
        y += 17.31f;
        z += 5.77f;
    }
    return sum / norm * 1.4f;
}

float Noise::ridged(float x, float y, float z, int octaves, float gain, int periodX) const {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // A zero crossing of the noise gives 1, while a value of 0.5 or -0.5 drops to 0.25 once
        // squared, which keeps the ridges narrow.
        float n = 1.0f - std::fabs(perlin(x, y, z, periodX));
        sum += amp * n * n;
        norm += amp;
        amp *= gain;
        // Whole doublings keep a periodic field periodic; otherwise an odd
        // factor stops octaves from lining up.
        float k = periodX > 0 ? 2.0f : 2.03f;
        x *= k;
        y *= k;
        z *= k;
        if (periodX > 0) periodX *= 2;
        else x += 3.1f;
        y += 11.7f;
    }
    return sum / norm;
}

uint32_t Noise::hash3(int x, int y, int z) const {
    uint32_t h = perm[(perm[(perm[x & 255] + (y & 255)) & 511] + (z & 255)) & 511];
    // Unsigned: the products wrap, as a hash wants, instead of overflowing.
    const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y),
                   uz = static_cast<uint32_t>(z);
    // The table alone yields one byte and repeats every 256 cells; mixing in the full coordinates
    // spreads the result over 32 bits.
    h = h * 0x45d9f3bu + ((ux * 73856093u) ^ (uy * 19349663u) ^ (uz * 83492791u));
    h ^= h >> 16;
    h *= 0x45d9f3bu;
    h ^= h >> 16;
    return h;
}

// Ten bits per axis place the point within its cell. cells splits the hash in the same way, so
// both must change together to agree on the points.
void Noise::feature(int cx, int cy, int cz, float& px, float& py, float& pz, float& id) const {
    uint32_t h = hash3(cx, cy, cz);
    px = static_cast<float>(cx) + static_cast<float>(h & 1023) / 1023.0f;
    py = static_cast<float>(cy) + static_cast<float>((h >> 10) & 1023) / 1023.0f;
    pz = static_cast<float>(cz) + static_cast<float>((h >> 20) & 1023) / 1023.0f;
    id = static_cast<float>((h >> 7) & 0xffff) / 65536.0f;
}

Noise::Cell Noise::cells(float x, float y, float z) const {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y)),
        iz = static_cast<int>(std::floor(z));
    Cell c{1e9f, 1e9f, 0, 0, 0, 0};
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                uint32_t h = hash3(ix + dx, iy + dy, iz + dz);
                float jx = static_cast<float>(h & 1023) / 1023.0f;
                float jy = static_cast<float>((h >> 10) & 1023) / 1023.0f;
                float jz = static_cast<float>((h >> 20) & 1023) / 1023.0f;
                float px = static_cast<float>(ix + dx) + jx;
                float py = static_cast<float>(iy + dy) + jy;
                float pz = static_cast<float>(iz + dz) + jz;
                float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y) + (pz - z) * (pz - z));
                // A new nearest point pushes the old one down to second: distances 0.5, 0.8, 0.3
                // end as f1 = 0.3 and f2 = 0.5.
                if (d < c.f1) {
                    c.f2 = c.f1;
                    c.f1 = d;
                    c.id = static_cast<float>((h >> 7) & 0xffff) / 65536.0f;
                    c.px = px;
                    c.py = py;
                    c.pz = pz;
                } else if (d < c.f2) {
                    c.f2 = d;
                }
            }
    return c;
}

uint64_t Rng::next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Rng::uniform(float lo, float hi) {
    // 24 bits fit a float exactly, so t stays below 1.
    float t = static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24);
    return lo + (hi - lo) * t;
}

// n must be positive, since 0 would divide by zero.
int Rng::below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

float pixelHash(int x, int y, uint32_t salt) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 salt * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
}

}  // namespace artgen
