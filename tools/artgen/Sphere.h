#pragma once
#include <cmath>
#include <functional>
#include <optional>

#include "tools/artgen/Color.h"

namespace artgen {

class Image;

struct Vec3 {
    float x{}, y{}, z{};
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    float length() const { return std::sqrt(dot(*this)); }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-8f ? *this * (1.0f / l) : Vec3{0, 0, 1};
    }
};

// What a point of a planet's surface looks like before lighting.
struct SurfacePoint {
    Rgba albedo{0.5f, 0.5f, 0.5f, 1};
    float height{};        // for bump lighting, roughly [-1, 1]
    Rgba emission{0, 0, 0, 0};  // added after lighting (lava, city lights); alpha unused
    float specular{};      // strength of the highlight, 0 for rock
    float shininess{28};
};

// A ring around a planet, flattened into an ellipse by `flatten` and turned by
// `angle` (radians). Distances are in planet radii.
struct Ring {
    float inner{1.3f}, outer{1.9f}, flatten{0.3f}, angle{-0.35f};
    std::function<Rgba(float r)> colour;  // r in planet radii, inner..outer
};

// Everything the sphere painter needs for one body.
struct SphereLook {
    std::function<SurfacePoint(const Vec3& p)> surface;  // p on the unit sphere
    float bump{0};           // how much `height` bends the lighting normal
    float ambient{0.1f};
    Rgba night{hex(0x1b1446)};   // the night side tends to this instead of black
    Rgba rim{hex(0xbfe4ff)};     // light wrapping the lit limb
    float rimStrength{0.45f};
    Rgba backRim{hex(0x7a5cff)};  // cool bounce light on the unlit limb
    float backRimStrength{0.35f};
    Rgba atmosphere{hex(0x7fb8ff, 0.0f)};  // glow outside the disk; alpha = strength
    float atmosphereSize{0.1f};   // glow fall-off in planet radii
    bool unlit{false};            // a star: emission and limb darkening only
    float tilt{0.35f}, spin{0.0f};  // turn the surface to vary the look
    std::function<float(float angle)> outline;  // radius factor by angle: asteroids
    std::optional<Ring> ring;
};

// Paints the body centred at (cx, cy) with radius r pixels over the image.
// `samples` > 1 supersamples each pixel, worth it for small sprites with rings.
void paintSphere(Image& img, float cx, float cy, float r, const SphereLook& look, int samples = 1);

}  // namespace artgen
