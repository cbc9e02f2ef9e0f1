/*
 * Plays clips on a fixed set of voices and keeps their timing on the main thread, with or without
 * a sound device. Starting a source claims a voice, whose index is also its SDL_mixer channel;
 * after that, each frame's advance moves the position, frees voices that have ended and publishes
 * the gain. The audio thread shares those gains through atomics and reads the sample buffers the
 * voices hold, so a channel is halted before its buffer is let go. A clip still being decoded
 * makes its voice wait, together with the others started in the same frame, so that they begin
 * together.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdlLibrary.h"

namespace engine {

using platform::sdl;

namespace {

// Scales a channel's samples by its voice gain. Runs on the audio thread, so
// it only reads the atomic the main thread writes.
void applyGain(int /*channel*/, void* stream, int len, void* udata) {
    // Relaxed order is enough, as the gain stands alone and no other data is published with it.
    float gain = static_cast<std::atomic<float>*>(udata)->load(std::memory_order_relaxed);
    if (gain == 1.0f) return;
    // SDL_mixer gives the length in bytes: 4096 bytes are 2048 samples, left and right counted
    // separately.
    scaleSamples(static_cast<std::int16_t*>(stream),
                 static_cast<std::size_t>(len) / sizeof(std::int16_t), gain);
}

// SDL_mixer, opened when a sound device is: Debian's build links every
// music library it supports (FluidSynth alone brings in JACK, PulseAudio,
// libsndfile and GLib), which headless runs and tools never need. The game
// plays its own decoded samples, so this is all of SDL_mixer it calls.
struct MixerLibrary {
    // The types come from the SDL_mixer header, but the addresses come from dlsym, so the program
    // need not link to the library.
    decltype(&::Mix_OpenAudioDevice) Mix_OpenAudioDevice = nullptr;
    decltype(&::Mix_AllocateChannels) Mix_AllocateChannels = nullptr;
    decltype(&::Mix_CloseAudio) Mix_CloseAudio = nullptr;
    decltype(&::Mix_QuickLoad_RAW) Mix_QuickLoad_RAW = nullptr;
    decltype(&::Mix_FreeChunk) Mix_FreeChunk = nullptr;
    decltype(&::Mix_RegisterEffect) Mix_RegisterEffect = nullptr;
    decltype(&::Mix_PlayChannelTimed) Mix_PlayChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) Mix_HaltChannel = nullptr;
    decltype(&::Mix_Pause) Mix_Pause = nullptr;
    decltype(&::Mix_Resume) Mix_Resume = nullptr;
    decltype(&::Mix_Playing) Mix_Playing = nullptr;
    std::string error;

    // Loaded once and kept for the process: the device's thread calls into it.
    static const MixerLibrary& get() {
        static const MixerLibrary lib = load();
        return lib;
    }

private:
    static MixerLibrary load() {
        MixerLibrary m;
        const std::string name = "libSDL2_mixer-2.0.so.0";  // SDL_mixer 2's soname
        // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load
        // instead of a later call. The handle is not closed, which keeps the pointers valid.
        void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            m.error = "cannot load " + name;
            return m;
        }
        // Keeps the first missing name as the error. Device::open refuses a library with an error,
        // so a null pointer left here is not called.
        auto bind = [&](auto& out, const char* symbol) {
            out = reinterpret_cast<std::remove_reference_t<decltype(out)>>(dlsym(h, symbol));
            if (!out && m.error.empty()) m.error = name + " has no " + symbol;
        };
        bind(m.Mix_OpenAudioDevice, "Mix_OpenAudioDevice");
        bind(m.Mix_AllocateChannels, "Mix_AllocateChannels");
        bind(m.Mix_CloseAudio, "Mix_CloseAudio");
        bind(m.Mix_QuickLoad_RAW, "Mix_QuickLoad_RAW");
        bind(m.Mix_FreeChunk, "Mix_FreeChunk");
        bind(m.Mix_RegisterEffect, "Mix_RegisterEffect");
        bind(m.Mix_PlayChannelTimed, "Mix_PlayChannelTimed");
        bind(m.Mix_HaltChannel, "Mix_HaltChannel");
        bind(m.Mix_Pause, "Mix_Pause");
        bind(m.Mix_Resume, "Mix_Resume");
        bind(m.Mix_Playing, "Mix_Playing");
        return m;
    }
};

}  // namespace

void scaleSamples(std::int16_t* s, std::size_t count, float gain) {
    for (std::size_t i = 0; i < count; ++i) {
        // Clamped while still a float: 30000 at a gain of 2 is 60000, which does not fit in 16
        // bits and is held at 32767.
        float v = std::clamp(static_cast<float>(s[i]) * gain, -32768.0f, 32767.0f);
        s[i] = static_cast<std::int16_t>(std::lrint(v));  // rounded: a gain of 0.25 is exact
    }
}

struct AudioSystem::Device {
    const MixerLibrary& mix;
    // One per channel. start() gives SDL_mixer the address of an element, so the array must stay
    // in place while channels play.
    std::atomic<float> gains[kVoices];
    struct Chunk {
        std::weak_ptr<const Pcm> pcm;
        Mix_Chunk* chunk = nullptr;
    };
    // One SDL chunk per sample buffer in use; the voice keeps the buffer alive
    // while it plays, and a buffer that has gone is noticed by its weak_ptr
    // (its address may have been reused).
    std::unordered_map<const Pcm*, Chunk> chunks;

    explicit Device(const MixerLibrary& m) : mix(m) {}

    // Null with the reason in `why` when there is no sound.
    static std::unique_ptr<Device> open(std::string& why) {
        const MixerLibrary& mix = MixerLibrary::get();
        if (!mix.error.empty()) {
            why = "off (" + mix.error + ")";
            return nullptr;
        }
        std::string noSdl;
        if (!platform::loadSdl(noSdl)) {
            why = "off (" + noSdl + ")";
            return nullptr;
        }
        if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = std::string("off (no sound driver: ") + sdl().SDL_GetError() + ")";
            return nullptr;
        }
        // 1024 frames at 44100 Hz are about 23 ms per buffer. The final 0 allows no change of
        // format, so SDL converts for the hardware and the effect still sees signed 16-bit stereo.
        if (mix.Mix_OpenAudioDevice(AudioClip::sampleRate, AUDIO_S16SYS, AudioClip::channels, 1024,
                                nullptr, 0) != 0) {
            why = std::string("off (cannot open the sound device: ") + sdl().SDL_GetError() + ")";
            // No Device exists yet whose destructor could do this, so the subsystem is given back
            // here.
            sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        // Voice indexes are used directly as channel numbers, so there must be a channel for each
        // voice.
        mix.Mix_AllocateChannels(kVoices);
        auto d = std::make_unique<Device>(mix);
        for (auto& g : d->gains) g.store(1.0f);
        return d;
    }

    ~Device() {
        // Order matters: channels stop before their chunks are freed, and chunks go before the
        // mixer closes. SDL's audio subsystem, opened first, is shut down last.
        mix.Mix_HaltChannel(-1);
        for (auto& [_, c] : chunks) mix.Mix_FreeChunk(c.chunk);
        mix.Mix_CloseAudio();
        sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    Mix_Chunk* chunkFor(const std::shared_ptr<const Pcm>& pcm) {
        auto it = chunks.find(pcm.get());
        if (it != chunks.end()) {
            // Finding the address is not enough. If the old buffer has gone and a new one sits at
            // the same address, lock() gives null, and the stale chunk is replaced.
            if (it->second.pcm.lock() == pcm) return it->second.chunk;
            mix.Mix_FreeChunk(it->second.chunk);
            chunks.erase(it);
        }
        // Sweep chunks whose buffers are gone, so the table stays small.
        for (auto i = chunks.begin(); i != chunks.end();) {
            if (i->second.pcm.expired()) {
                mix.Mix_FreeChunk(i->second.chunk);
                i = chunks.erase(i);
            } else {
                ++i;
            }
        }
        // The chunk borrows these bytes without copying them, so the buffer must outlive playback;
        // the voice's pcm pointer sees to that. The cast only satisfies SDL_mixer's non-const
        // parameter.
        auto* bytes = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(pcm->data()));
        Mix_Chunk* c =
            mix.Mix_QuickLoad_RAW(bytes, static_cast<Uint32>(pcm->size() * sizeof(std::int16_t)));
        if (c) chunks[pcm.get()] = {pcm, c};
        return c;
    }

    bool start(int channel, const std::shared_ptr<const Pcm>& pcm, bool loop) {
        Mix_Chunk* c = chunkFor(pcm);
        if (!c) return false;
        mix.Mix_HaltChannel(channel);  // also drops the channel's old effects
        // Registered after the halt, which would remove it, and before playing, so the first
        // buffer is already scaled.
        mix.Mix_RegisterEffect(channel, applyGain, nullptr, &gains[channel]);
        // A loop count of -1 repeats without end and 0 plays once; the last -1 sets no time limit.
        return mix.Mix_PlayChannelTimed(channel, c, loop ? -1 : 0, -1) == channel;
    }
};

AudioSystem::AudioSystem(bool headless) : voices_(kVoices) {
    // The index is fixed here and release() preserves it, since it ties the voice to its channel
    // and gain.
    for (int i = 0; i < kVoices; ++i) voices_[i].info.voice = i;
    if (headless) {
        description_ = "off (headless)";
    } else if ((device_ = Device::open(description_))) {
        const char* driver = sdl().SDL_GetCurrentAudioDriver();
        description_ = driver ? driver : "on";
    }
}

AudioSystem::~AudioSystem() = default;

AudioSystem::Voice* AudioSystem::voiceFor(const AudioSource& source) {
    for (auto& v : voices_)
        if (v.busy && v.info.source == &source && v.source.get() == &source) return &v;
    return nullptr;
}

const AudioSystem::Voice* AudioSystem::voiceFor(const AudioSource& source) const {
    return const_cast<AudioSystem*>(this)->voiceFor(source);
}

// Takes a free voice if there is one, else the one with the highest priority number, and among
// equals the one started first. With priorities 128, 200, 200 and orders 5, 9, 7 the third voice
// is chosen; a newcomer of priority 200 gets it, one of 201 is refused.
int AudioSystem::pickVoice(int priority) const {
    int victim = -1;
    for (int i = 0; i < kVoices; ++i) {
        const Voice& v = voices_[i];
        if (!v.busy) return i;
        if (victim < 0) {
            victim = i;
            continue;
        }
        const Voice& w = voices_[victim];
        if (v.info.priority > w.info.priority ||
            (v.info.priority == w.info.priority && v.order < w.order))
            victim = i;
    }
    // A newcomer never takes the voice of something more important.
    if (victim >= 0 && voices_[victim].info.priority < priority) return -1;
    return victim;
}

bool AudioSystem::play(AudioSource& source) {
    // The old sound ends before anything else is checked, so a call that then finds no clip or no
    // voice still leaves the source stopped.
    if (Voice* old = voiceFor(source)) release(*old);
    std::shared_ptr<AudioClip> clip = std::static_pointer_cast<AudioClip>(source.clip.data);
    if (!clip) return false;
    int i = pickVoice(source.priority);
    if (i < 0) return false;
    Voice& v = voices_[i];
    if (v.busy) release(v);

    // The clamped pitch is stored, so that advance() counts time at the same rate the samples are
    // resampled for.
    float pitch = AudioClip::clampPitch(source.pitch);
    // Taken from the world, since the last advance() may have been a frame ago; the grouping below
    // relies on the current frame number. Without a world the last known frame serves.
    if (World* w = World::tryCurrent()) frame_ = w->time().frameCount;
    v.busy = true;
    v.startFrame = frame_;
    v.order = nextOrder_++;
    v.source = &source;
    v.clip = clip;
    v.info.source = &source;
    v.info.clip = clip->name();
    v.info.playedFor = 0;
    v.info.position = 0;
    v.info.pitch = pitch;
    v.info.priority = source.priority;
    v.info.paused = false;
    v.info.loop = source.loop;
    // Set before the channel starts, or its first buffer would be heard at the gain of the voice's
    // previous sound.
    refreshGain(v);
    if (!clip->ready()) {
        // What was started this frame already waits with it.
        for (Voice& other : voices_)
            if (other.busy && !other.waiting && other.startFrame == frame_) {
                // Halted, not paused: startWaitingVoices() plays it again from the beginning, in
                // step with the clip being decoded.
                if (device_) device_->mix.Mix_HaltChannel(other.info.voice);
                other.waiting = true;
            }
    }
    // A ready clip waits too if one started this frame is waiting. Say an effect, undecoded music
    // and a second effect start in frame 100: the music holds back the first effect, and the
    // second joins them here.
    v.waiting = !clip->ready() ||
                std::any_of(voices_.begin(), voices_.end(), [&](const Voice& other) {
                    return other.busy && other.waiting && other.startFrame == frame_;
                });
    if (!v.waiting) startOnDevice(v);
    return true;
}

void AudioSystem::startOnDevice(Voice& v) {
    // Holding the buffer in the voice keeps it alive while the device reads it. The clip should be
    // ready by now, as atPitch() needs its samples.
    v.pcm = v.clip->atPitch(v.info.pitch);
    const int i = v.info.voice;
    if (device_ && !device_->start(i, v.pcm, v.info.loop)) {
        log::warn("audio: cannot play \"%s\": %s", v.info.clip.c_str(), sdl().SDL_GetError());
    } else if (device_ && (silenced_ || v.info.paused)) {
        // A sound paused while it waited, or started under silence, is begun and then held, so
        // that a later resume has something to continue.
        device_->mix.Mix_Pause(i);
    }
}

void AudioSystem::startWaitingVoices(long long frame) {
    bool any = false;
    for (const Voice& v : voices_) {
        if (!v.busy || !v.waiting) continue;
        // One undecoded clip holds back all the waiting voices, including those from other frames.
        if (!v.clip->ready()) return;
        any = true;
    }
    if (!any) return;
    for (Voice& v : voices_) {
        if (!v.busy || !v.waiting) continue;
        // A voice started in frame 10 and found ready in frame 40 is logged as heard from frame
        // 41, 30 frames late.
        log::info("audio: \"%s\" heard from frame %lld, %lld frames after it was started (decoding)",
                  v.info.clip.c_str(), frame + 1, frame - v.startFrame);
        v.waiting = false;
        v.startFrame = frame;  // heard from the next frame on, as any start
        startOnDevice(v);
    }
}

void AudioSystem::release(Voice& v) {
    // The device must stop reading before the reset below drops the voice's hold on the samples.
    if (device_) device_->mix.Mix_HaltChannel(v.info.voice);
    int index = v.info.voice;
    v = Voice{};
    v.info.voice = index;
}

void AudioSystem::stop(const AudioSource& source) {
    if (Voice* v = voiceFor(source)) release(*v);
}

void AudioSystem::setPaused(const AudioSource& source, bool paused) {
    Voice* v = voiceFor(source);
    if (!v || v->info.paused == paused) return;
    // Recorded even under silence or without a device: setSilenced() and startOnDevice() consult
    // it to decide whether the channel should run.
    v->info.paused = paused;
    if (device_ && !silenced_) {
        if (paused)
            device_->mix.Mix_Pause(v->info.voice);
        else
            device_->mix.Mix_Resume(v->info.voice);
    }
}

void AudioSystem::setSilenced(bool silenced) {
    if (silenced == silenced_) return;
    silenced_ = silenced;
    if (!device_) return;
    for (const Voice& v : voices_) {
        // Voices paused on their own account are left alone, so lifting the silence does not
        // resume them.
        if (!v.busy || v.info.paused) continue;
        if (silenced)
            device_->mix.Mix_Pause(v.info.voice);
        else
            device_->mix.Mix_Resume(v.info.voice);
    }
}

// The pointer leads into the voice itself, so its contents change as the voice advances or is
// reused; fetch it again for each use.
const AudioSystem::VoiceInfo* AudioSystem::voiceOf(const AudioSource& source) const {
    const Voice* v = voiceFor(source);
    return v ? &v->info : nullptr;
}

std::vector<AudioSystem::VoiceInfo> AudioSystem::playing() const {
    std::vector<VoiceInfo> out;
    for (const auto& v : voices_)
        if (v.busy) out.push_back(v.info);
    return out;
}

const AudioSystem::VoiceInfo* AudioSystem::find(const std::string& clipName) const {
    for (const auto& v : voices_)
        if (v.busy && !v.info.paused && v.info.clip == clipName) return &v.info;
    return nullptr;
}

int AudioSystem::busyVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [](const Voice& v) { return v.busy; }));
}

void AudioSystem::refreshGain(Voice& v) {
    const AudioSource* s = v.source.get();
    float gain = 0.0f;
    if (s && !s->mute) {
        // A volume of 1.5 counts as 1. With a volume of 0.5 and a group at -3 dB the result is
        // about 0.354.
        gain = std::clamp(s->volume, 0.0f, 1.0f);
        if (s->mixer) gain *= s->mixer->groupGain(s->group);
        // Boosts multiply along the group tree: two levels of +20 dB give 100, which is cut to 10
        // here.
        gain = std::min(gain, decibelsToGain(kMaxDecibels));
        // NaN passes through both clamp and min, so it needs this test of its own.
        if (!std::isfinite(gain)) gain = 0.0f;
    }
    v.info.gain = gain;
    if (device_) device_->gains[v.info.voice].store(gain, std::memory_order_relaxed);
}

void AudioSystem::advance(float dt, long long frame) {
    frame_ = frame;
    // Written so that NaN as well as a negative step counts as no time.
    if (!(dt > 0.0f)) dt = 0.0f;
    for (auto& v : voices_) {
        if (!v.busy) continue;
        const AudioSource* s = v.source.get();
        // A source that is gone, disabled or on an inactive object falls silent.
        if (!s || !s->enabled() || !s->object().activeInHierarchy() || s->destroyPending()) {
            release(v);
            continue;
        }
        // Leaves before length() is called, which would block the frame until the decode finished.
        // The gain is still kept current.
        if (v.waiting) {
            refreshGain(v);
            continue;
        }
        // The frame a sound starts in does not count, because its dt covers time before the start.
        // At 0.016 s a frame, a sound begun in frame 100 is still at 0 after it and at 0.016 after
        // frame 101.
        if (v.startFrame != frame && !v.info.paused && !silenced_) v.info.playedFor += dt;
        float length = v.clip->length();
        float heard = v.info.playedFor * v.info.pitch;  // seconds of the clip
        if (v.info.loop) {
            // Three seconds at pitch 2 are 6 seconds of clip; in a 4 second loop that is position
            // 2. An empty clip stays at 0, since fmod by zero gives NaN.
            v.info.position = length > 0 ? std::fmod(heard, length) : 0.0f;
        } else if (heard >= length ||
                   (device_ && !v.info.paused && !silenced_ &&
                    !device_->mix.Mix_Playing(v.info.voice))) {
            // Elapsed time alone ends a sound without a device. With one, a channel that has
            // stopped or could not start also frees its voice, but not while paused or silenced.
            release(v);
            continue;
        } else {
            v.info.position = heard;
        }
        // Done each frame, so changes to volume, mute or a mixer level are heard without a
        // restart.
        refreshGain(v);
    }
    // Comes after the loop, so voices just released no longer hold the others back, and those
    // starting now are not charged this frame's time.
    startWaitingVoices(frame);
}

void AudioSystem::afterLateUpdate() {
    World* w = World::tryCurrent();
    // Unscaled time keeps positions in step with the device, which plays in real time whatever the
    // game's time scale. Without a world no time passes, but gains are refreshed and dead sources
    // released.
    if (w)
        advance(w->time().unscaledDeltaTime, w->time().frameCount);
    else
        advance(0.0f, frame_);
}

}  // namespace engine
