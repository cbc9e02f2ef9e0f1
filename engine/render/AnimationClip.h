#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"

namespace engine {

// How a curve fills the time between two keys.
//   Linear    straight line from key to key
//   Constant  holds each key's value until the next key (a step)
//   Smooth    cubic Hermite; inner keys take the slope through their two
//             neighbours, the first and last keys are flat (ease in and out)
enum class Interpolation { Linear, Constant, Smooth };

struct Keyframe {
    float time = 0.0f;  // seconds from the clip's start
    float value = 0.0f;
};

// One animated number. Keys are sorted by time; before the first key the
// curve holds the first value, after the last key the last value.
struct Curve {
    std::vector<Keyframe> keys;
    Interpolation interpolation = Interpolation::Linear;

    float evaluate(float t) const;
};

// What a track writes on its target. Positions, scales and rotation are
// local (relative to the parent); rotation is in degrees. The colour goes to
// the target's SpriteRenderer or ColorTarget component.
enum class AnimatedProperty {
    PositionX, PositionY, PositionZ,
    ScaleX, ScaleY, ScaleZ,
    Rotation,
    ColorR, ColorG, ColorB, ColorA,
    Active,  // the object's own active flag; a step, on when the value > 0.5
    Sprite,  // a flip-book of sprite paths on the target's SpriteRenderer
};

// Properties that blend (everything but the active flag and the sprite).
bool isBlendable(AnimatedProperty p);

// A sprite shown from `time` until the next frame's time.
struct SpriteFrame {
    float time = 0.0f;
    std::string sprite;                   // asset path, as a scene writes it
    mutable std::shared_ptr<void> data;   // loaded on first use
    mutable bool loadFailed = false;      // reported once, then left empty
};

// One property of one object, animated over the clip's time.
struct Track {
    std::string path;  // "" the animator's own object, else "Child/Grandchild" below it
    AnimatedProperty property = AnimatedProperty::PositionX;
    Curve curve;                       // every property but Sprite
    std::vector<SpriteFrame> frames;   // Sprite only, sorted by time

    // The frame showing at `t` (null before the first frame).
    const SpriteFrame* frameAt(float t) const;
};

// A call made when the clip's time passes `time`: the method of that name on
// every component of the animator's object that has it (looked up in the
// component registry), with one argument at most.
struct ClipEvent {
    float time = 0.0f;
    std::string method;
    Argument argument;
};

// A stretch of animation that a state of an AnimatorController plays.
class AnimationClip {
public:
    std::string name;
    float length = 0.0f;  // seconds; 0 for a clip that only sets values
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<ClipEvent> events;  // sorted by time, all within [0, length]

    // The clip-local time that state time `t` (seconds since the state
    // began, growing without bound) shows: wrapped for a looping clip,
    // held at the end otherwise.
    float localTime(double t) const;
};

}  // namespace engine
