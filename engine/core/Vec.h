#pragma once
#include <cmath>

namespace engine {

// Scene files and transforms hold angles in degrees; the maths and the
// physics library take radians.
inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
inline constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// World-space vectors in single precision. Equality is approximate on purpose:
// two vectors are equal when the squared distance between them is below 1e-10,
// which is what the game's movement rules compare with.
struct Vec2 {
    float x{}, y{};

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    bool operator==(Vec2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    bool operator!=(Vec2 o) const { return !(*this == o); }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x{}, y{}, z{};

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    // A 2D position taken into 3D keeps z at 0.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0.0f) {}

    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    bool operator==(Vec3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    bool operator!=(Vec3 o) const { return !(*this == o); }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// Linear RGBA in 0..1, as scene files write it: [r, g, b, a].
struct Color {
    float r{1}, g{1}, b{1}, a{1};
    bool operator==(const Color&) const = default;
};

constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
inline float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }

// v / |v| when |v| > 0.00001, else the zero vector.
Vec2 normalize(Vec2 v);
Vec3 normalize(Vec3 v);

// a + (b - a) * t with t clamped to [0, 1].
Vec2 lerp(Vec2 a, Vec2 b, float t);
Vec3 lerp(Vec3 a, Vec3 b, float t);
float lerp(float a, float b, float t);
Color lerp(const Color& a, const Color& b, float t);

float clamp01(float v);

// A critically damped approach of `current` toward `target`. Updates
// `velocity` in place and never overshoots: a step that would pass the target
// lands on it with zero velocity. `dt` is the frame's or the physics step's
// duration; pass INFINITY as maxSpeed for an unlimited approach.
Vec2 smoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float maxSpeed,
                float dt);
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float dt);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float dt);

}  // namespace engine
