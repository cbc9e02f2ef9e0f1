/*
 * Works out what a clip shows at a given moment. localTime folds a state's growing time into the
 * clip's length; evaluate and frameAt sample a curve or a flip-book at a time. Both search by
 * halves, so keys and frames must be sorted by time.
 */
#include "engine/render/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Auto tangent of key i: the slope through its neighbours, flat at the ends.
float autoTangent(const std::vector<Keyframe>& k, std::size_t i) {
    if (i == 0 || i + 1 >= k.size()) return 0.0f;
    float dt = k[i + 1].time - k[i - 1].time;
    // Neighbours that share a time would divide by zero, so the tangent is flat there.
    return dt > 0.0f ? (k[i + 1].value - k[i - 1].value) / dt : 0.0f;
}

}  // namespace

float Curve::evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    // These two returns keep the search below off both ends, so a numeric t has a key on each
    // side.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // First key strictly after t; the one before it starts the segment.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Keyframe& k) { return v < k.time; });
    std::size_t i1 = static_cast<std::size_t>(it - keys.begin());
    std::size_t i0 = i1 - 1;
    const Keyframe& a = keys[i0];
    const Keyframe& b = keys[i1];
    float h = b.time - a.time;
    if (interpolation == Interpolation::Constant || h <= 0.0f) return a.value;
    float s = (t - a.time) / h;
    if (interpolation == Interpolation::Linear) return a.value + (b.value - a.value) * s;
    float s2 = s * s, s3 = s2 * s;
    // Hermite weights: at s = 0.5 they are 0.5, 0.125, 0.5 and -0.125. Tangents are slopes per
    // second, hence the factor h.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * h * autoTangent(keys, i0) + h01 * b.value +
           h11 * h * autoTangent(keys, i1);
}

bool isBlendable(AnimatedProperty p) {
    return p != AnimatedProperty::Active && p != AnimatedProperty::Sprite;
}

const SpriteFrame* Track::frameAt(float t) const {
    auto it = std::upper_bound(frames.begin(), frames.end(), t,
                               [](float v, const SpriteFrame& f) { return v < f.time; });
    // The pointer returned below points into frames and is valid only until that vector changes.
    if (it == frames.begin()) return nullptr;
    return &*(it - 1);
}

float AnimationClip::localTime(double t) const {
    if (length <= 0.0f || t <= 0.0) return 0.0f;
    if (!loop) return static_cast<float>(std::min<double>(t, length));
    // With length 2, t = 5.5 shows 1.5, and t = 4 shows 0. The remainder is taken in double to
    // keep precision as t grows.
    return static_cast<float>(std::fmod(t, static_cast<double>(length)));
}

}  // namespace engine
