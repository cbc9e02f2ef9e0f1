#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace engine {

class AudioSource;

// Scales interleaved samples by a linear gain, rounded to the nearest step and
// clipped to the 16-bit range: what each voice's channel effect does to the
// samples it hands the device, on the audio thread.
void scaleSamples(std::int16_t* samples, std::size_t count, float gain);

// The voices every AudioSource plays on. With a device, each voice is an
// SDL_mixer channel whose samples are scaled by the voice's gain (source
// volume, mute, and the mixer group chain) in float; without one (headless,
// or when no device opens) the same bookkeeping runs with nothing to hear, so
// tests can ask what is playing and for how long.
//
// Time is the frame's unscaled duration: a paused game (time scale 0) still
// plays its music. A clip counts from the frame after the one it was started
// in (started between frames: from the next frame).
//
// A clip still being decoded (AudioClip::DecodingAhead) waits to be heard,
// its time standing still, and with it every sound started in the same
// frame: they all start together in the first frame whose end finds all
// the clips waiting decoded, so two records started together stay together.
class AudioSystem : public System {
public:
    static constexpr int kVoices = 32;

    // What one busy voice is doing, as reported by playing().
    struct VoiceInfo {
        int voice = -1;
        const AudioSource* source = nullptr;
        std::string clip;       // the clip's name
        float playedFor = 0;    // real seconds heard, pauses excluded
        float position = 0;     // seconds into the clip
        float gain = 0;         // linear, everything included
        float pitch = 1;
        int priority = 128;
        bool paused = false;
        bool loop = false;
    };

    // `headless` uses the null device. Otherwise opens the default sound
    // device (SDL_AUDIODRIVER chooses the driver) and falls back to the null
    // device when that fails, saying why in deviceDescription().
    explicit AudioSystem(bool headless = true);
    ~AudioSystem() override;
    static std::unique_ptr<AudioSystem> create(bool headless) {
        return std::make_unique<AudioSystem>(headless);
    }

    // True when nothing is heard (headless, or the device did not open).
    bool nullDevice() const { return device_ == nullptr; }
    // The sound driver's name ("pulseaudio", "alsa"), or "off (why)".
    const std::string& deviceDescription() const { return description_; }

    // ---- used by AudioSource
    // Starts `source`'s clip on a free voice, or on the least important busy
    // one (largest priority number, the oldest among equals) when that is not
    // more important than `source`. False when nothing plays.
    bool play(AudioSource& source);
    void stop(const AudioSource& source);
    void setPaused(const AudioSource& source, bool paused);
    const VoiceInfo* voiceOf(const AudioSource& source) const;

    // Silences everything at once while the app is away from the player:
    // every voice holds where it is (its time stands still), sounds started
    // meanwhile start held, and lifting the silence lets on what the game had
    // not paused itself.
    void setSilenced(bool silenced);
    bool silenced() const { return silenced_; }

    // ---- what plays, for tests and the debug overlay
    std::vector<VoiceInfo> playing() const;
    // The first busy, unpaused voice playing a clip of that name.
    const VoiceInfo* find(const std::string& clipName) const;
    int busyVoices() const;

    // Moves every voice on by `dt` real seconds (except those started in
    // frame `frame`), ends the ones that ran out, and refreshes the gains.
    // afterLateUpdate calls it with the frame's unscaled duration.
    void advance(float dt, long long frame);
    void afterLateUpdate() override;

    struct Device;  // the SDL side, defined in the .cpp

private:
    struct Voice {
        VoiceInfo info;
        Ref<AudioSource> source;
        std::shared_ptr<AudioClip> clip;
        std::shared_ptr<const Pcm> pcm;  // the clip at the voice's pitch
        std::uint64_t order = 0;         // start order, for stealing the oldest
        long long startFrame = -1;       // frame it started in: not advanced then
        bool busy = false;
        bool waiting = false;  // its clip, or one started with it, is still decoding
    };

    void startOnDevice(Voice& v);
    void startWaitingVoices(long long frame);

    int pickVoice(int priority) const;
    void release(Voice& v);
    void refreshGain(Voice& v);
    Voice* voiceFor(const AudioSource& source);
    const Voice* voiceFor(const AudioSource& source) const;

    std::vector<Voice> voices_;
    std::uint64_t nextOrder_ = 1;
    long long frame_ = 0;  // the world's frame count, as of the last look
    std::unique_ptr<Device> device_;
    std::string description_;
    bool silenced_ = false;
};

}  // namespace engine
