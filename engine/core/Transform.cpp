#include "engine/core/Transform.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/Object.h"

namespace engine {
namespace {

// One counter for every transform, so "the newest change anywhere up the
// chain" is a simple maximum.
unsigned long long nextVersion() {
    static unsigned long long counter = 0;
    return ++counter;
}

Vec3 rotateZ(Vec3 v, float degrees) {
    if (degrees == 0.0f) return v;
    float r = degrees * kDegToRad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Writing back the value a transform already holds is no change: nothing
// is bumped or reported (a fireball sets its heading every frame). Bits are
// compared: a -0 written over a 0 is a change.
bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool sameBits(Vec3 a, Vec3 b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

}  // namespace

void Transform::setLocalPosition(Vec3 p) {
    if (sameBits(p, localPosition_)) return;
    localPosition_ = p;
    version_ = nextVersion();
    owner_.transformChanged();
}

void Transform::setLocalRotation(float degrees) {
    if (sameBits(degrees, localRotation_)) return;
    localRotation_ = degrees;
    const float r = degrees * kDegToRad;
    cos_ = std::cos(r);
    sin_ = std::sin(r);
    version_ = nextVersion();
    owner_.transformChanged();
}

void Transform::setLocalScale(Vec3 s) {
    if (sameBits(s, localScale_)) return;
    localScale_ = s;
    version_ = nextVersion();
    owner_.transformChanged();
}

void Transform::touch() {
    version_ = nextVersion();
    owner_.transformChanged();
}

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 scaled{local.x * localScale_.x, local.y * localScale_.y, local.z * localScale_.z};
    // As rotateZ has it, with the sine and cosine taken when the rotation was set.
    if (localRotation_ != 0.0f)
        scaled = {scaled.x * cos_ - scaled.y * sin_, scaled.x * sin_ + scaled.y * cos_, scaled.z};
    Vec3 inParent = localPosition_ + scaled;
    const Transform* p = parent_;
    return p ? p->transformPoint(inParent) : inParent;
}

void Transform::transformPoints(Vec3* points, int n) const {
    for (const Transform* t = this; t; t = t->parent_) {
        const Vec3 sc = t->localScale_, at = t->localPosition_;
        const bool rotated = t->localRotation_ != 0.0f;
        const float c = t->cos_, s = t->sin_;
        for (int i = 0; i < n; ++i) {
            Vec3 v{points[i].x * sc.x, points[i].y * sc.y, points[i].z * sc.z};
            if (rotated) v = {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
            points[i] = at + v;
        }
    }
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    const Transform* p = parent_;
    Vec3 inParent = p ? p->inverseTransformPoint(world) : world;
    Vec3 d = rotateZ(inParent - localPosition_, -localRotation_);
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y), safeDiv(d.z, localScale_.z)};
}

Vec3 Transform::lossyScale() const {
    const Transform* p = parent_;
    if (!p) return localScale_;
    Vec3 ps = p->lossyScale();
    return {ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z};
}

unsigned long long Transform::version() const {
    unsigned long long v = version_;
    for (const Object* o = owner_.parent(); o; o = o->parent()) {
        if (o->transform().version_ > v) v = o->transform().version_;
    }
    return v;
}

}  // namespace engine
