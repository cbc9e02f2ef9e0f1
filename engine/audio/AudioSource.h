#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace engine {

class AudioSystem;

// Plays one clip at a time on one of the audio system's voices. The fields may
// be set by the scene or by code (the game manager builds its sources at run
// time and copies its sound records into them).
class AudioSource : public Component {
public:
    Asset<AudioClip> clip;  // the sound played; may be empty
    float volume = 1.0f;   // linear, 0..1
    float pitch = 1.0f;    // 1 = as recorded; taken when play() starts the clip
    int priority = 128;    // 0 = most important; the least important voice is taken first
    bool mute = false;     // keeps playing, silently
    bool loop = false;     // taken when play() starts the clip
    bool playOnAwake = true;  // plays as the scene goes live (or the source is enabled)
    // Output: the mixer group the source is heard through (default: the
    // built-in "Master", no mixer file needed).
    Asset<AudioMixer> mixer;       // the mixer file `group` is in; empty: the built-in one
    std::string group = "Master";  // the mixer group the source is heard through

    void reflect(Reflector& r) override;
    // Plays when playOnAwake and a clip is set at that moment: a scene's
    // sources start as the scene goes live, while a source added by code is
    // enabled before its fields are filled in and so waits for play().
    void onEnable() override;
    void onDisable() override;  // stops

    // Starts the clip from its beginning, also when it was playing or paused.
    // When every voice is busy with more important sounds, nothing plays.
    void play();
    void stop();
    // Holds the clip where it is; unPause() continues from there.
    void pause();
    void unPause();

    // Playing and not paused.
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the clip (wraps when looping).
    float time() const;
    // Real seconds the clip has been heard since play(), pauses excluded.
    float playedFor() const;

private:
    AudioSystem& audio() const;
};

}  // namespace engine
