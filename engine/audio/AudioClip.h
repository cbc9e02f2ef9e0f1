#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Interleaved signed 16-bit samples in the mixer's format.
using Pcm = std::vector<std::int16_t>;

// A sound asset (kind "sound", .wav or .ogg), decoded once to the mixer's
// format: 44100 Hz, signed 16-bit, stereo. Decoding needs no sound device, so
// the headless runner and the content checker load clips the same way the
// game does.
class AudioClip {
public:
    static constexpr const char* assetKind = "sound";
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;

    AudioClip(std::string name, Pcm samples);

    static std::shared_ptr<AudioClip> load(const std::string& file, std::string& error);

    // The file's stem ("explosion" for audio/explosion.wav): what tests and
    // the debug overlay call the clip.
    const std::string& name() const { return name_; }
    std::size_t frames() const { return samples_->size() / channels; }
    float length() const { return static_cast<float>(frames()) / sampleRate; }
    const Pcm& samples() const { return *samples_; }

    // The clip as heard at `pitch` (1 = as recorded; 2 = an octave up and half
    // as long), resampled on first use and kept. Pitches are rounded to
    // 1/1000 for the cache and clamped to [kMinPitch, kMaxPitch].
    std::shared_ptr<const Pcm> atPitch(float pitch) const;
    static float clampPitch(float pitch);
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 4.0f;

private:
    std::string name_;
    std::shared_ptr<const Pcm> samples_;
    mutable std::map<int, std::shared_ptr<const Pcm>> pitched_;
};

// Linear-interpolation resampling of interleaved samples for a pitch change:
// the output has round(frames / pitch) frames (at least one for a non-empty
// input), each read at position i * pitch of the input.
Pcm resampleForPitch(std::span<const std::int16_t> interleaved, int channels, float pitch);

}  // namespace engine
