#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace artgen {

// A straight (not premultiplied) colour with channels in [0, 1].
struct Rgba {
    float r{}, g{}, b{}, a{1.0f};

    Rgba withAlpha(float alpha) const { return {r, g, b, alpha}; }
    Rgba operator*(float k) const { return {r * k, g * k, b * k, a}; }
    Rgba operator+(const Rgba& o) const { return {r + o.r, g + o.g, b + o.b, a}; }
};

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

inline float smoothstep(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Channels and alpha blend alike.
inline Rgba mix(const Rgba& a, const Rgba& b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// "#rrggbb" colours read like the palette notes they came from.
constexpr Rgba hex(uint32_t rgb, float alpha = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f, alpha};
}

// Hue in turns [0, 1), saturation and value in [0, 1].
inline Rgba hsv(float h, float s, float v, float alpha = 1.0f) {
    h = h - std::floor(h);
    float i = std::floor(h * 6.0f);
    float f = h * 6.0f - i;
    float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (static_cast<int>(i) % 6) {
        case 0: return {v, t, p, alpha};
        case 1: return {q, v, p, alpha};
        case 2: return {p, v, t, alpha};
        case 3: return {p, q, v, alpha};
        case 4: return {t, p, v, alpha};
        default: return {v, p, q, alpha};
    }
}

// "Over" for two straight colours; the result is straight as well.
inline Rgba over(const Rgba& top, const Rgba& under) {
    float a = top.a + under.a * (1 - top.a);
    if (a <= 0.0f) return {0, 0, 0, 0};
    auto ch = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {ch(top.r, under.r), ch(top.g, under.g), ch(top.b, under.b), a};
}

// Piecewise-linear colour ramp over evenly spaced stops.
template <size_t N>
Rgba ramp(const Rgba (&stops)[N], float t) {
    t = clamp01(t) * static_cast<float>(N - 1);
    size_t i = std::min(static_cast<size_t>(t), N - 2);
    return mix(stops[i], stops[i + 1], t - static_cast<float>(i));
}

}  // namespace artgen
