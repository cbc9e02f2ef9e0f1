#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <thread>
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
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    static std::shared_ptr<AudioClip> load(const std::string& file, std::string& error);
    // A clip whose samples `decode` makes on a thread of its own, started
    // here. A decode that fails says why (naming the file) on the main
    // thread when the samples are first asked for, and leaves a moment of
    // silence.
    static std::shared_ptr<AudioClip> decodedBy(std::string name,
                                                std::function<bool(Pcm&, std::string&)> decode);

    // While one of these lives, a compressed sound that load() reads (the
    // music, decoded by FFmpeg in a few hundred milliseconds) is decoded on
    // a thread of its own, and the load returns at once: a windowed game
    // holds one, so its first frame does not wait for its music. Mixer-format
    // WAVs are read at once whatever this says.
    class DecodingAhead {
    public:
        DecodingAhead();
        ~DecodingAhead();
        DecodingAhead(const DecodingAhead&) = delete;
        DecodingAhead& operator=(const DecodingAhead&) = delete;
    };

    // The file's stem ("explosion" for audio/explosion.wav): what tests and
    // the debug overlay call the clip.
    const std::string& name() const { return name_; }
    // The samples are there: what follows does not wait for the decode.
    bool ready() const { return ready_.load(std::memory_order_acquire); }
    // These wait for the decode when it has not finished yet.
    std::size_t frames() const { return samples().size() / channels; }
    float length() const { return static_cast<float>(frames()) / sampleRate; }
    const Pcm& samples() const {
        finish();
        return *samples_;
    }

    // The clip as heard at `pitch` (1 = as recorded; 2 = an octave up and half
    // as long), resampled on first use and kept. Pitches are rounded to
    // 1/1000 for the cache and clamped to [kMinPitch, kMaxPitch].
    std::shared_ptr<const Pcm> atPitch(float pitch) const;
    static float clampPitch(float pitch);
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 4.0f;

private:
    explicit AudioClip(std::string name);
    void finish() const {
        if (!joined_) finishNow();
    }
    void finishNow() const;  // waits for the decoder, says a failure once

    std::string name_;
    mutable std::shared_ptr<const Pcm> samples_;  // written by the decoder before ready_
    mutable std::map<int, std::shared_ptr<const Pcm>> pitched_;
    mutable std::thread decoder_;
    mutable std::string decodeError_;  // a failed decode's message, read once joined
    std::atomic<bool> ready_{true};
    mutable bool joined_ = true;  // the decoder is done with and its failure said; main thread only
};

// Linear-interpolation resampling of interleaved samples for a pitch change:
// the output has round(frames / pitch) frames (at least one for a non-empty
// input), each read at position i * pitch of the input.
Pcm resampleForPitch(std::span<const std::int16_t> interleaved, int channels, float pitch);

}  // namespace engine
