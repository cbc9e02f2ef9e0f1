#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace engine {

void AudioSource::reflect(Reflector& r) {
    field(r, "clip", clip);
    field(r, "volume", volume);
    field(r, "pitch", pitch);
    field(r, "priority", priority);
    field(r, "mute", mute);
    field(r, "loop", loop);
    field(r, "playOnAwake", playOnAwake);
    field(r, "mixer", mixer);
    field(r, "group", group);
}

AudioSystem& AudioSource::audio() const {
    // A world without an audio system (a unit test, a tool) gets the null
    // device, so sources behave the same everywhere.
    return object().world().ensureSystem<AudioSystem>();
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    // No system, nothing playing: do not make one while the world winds down.
    if (auto* a = object().world().system<AudioSystem>()) a->stop(*this);
}

void AudioSource::play() { audio().play(*this); }
void AudioSource::stop() { audio().stop(*this); }
void AudioSource::pause() { audio().setPaused(*this, true); }
void AudioSource::unPause() { audio().setPaused(*this, false); }

bool AudioSource::isPlaying() const {
    const auto* v = audio().voiceOf(*this);
    return v && !v->paused;
}

bool AudioSource::isPaused() const {
    const auto* v = audio().voiceOf(*this);
    return v && v->paused;
}

float AudioSource::time() const {
    const auto* v = audio().voiceOf(*this);
    return v ? v->position : 0.0f;
}

float AudioSource::playedFor() const {
    const auto* v = audio().voiceOf(*this);
    return v ? v->playedFor : 0.0f;
}

}  // namespace engine
