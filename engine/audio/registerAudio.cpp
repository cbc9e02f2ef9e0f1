/*
 * Connects audio to asset loading and the component registry, once per process: file extensions
 * pick a loader, and four AudioSource methods become reachable by name.
 */
#include "engine/audio/registerAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Registry.h"

namespace engine {

void registerAudio() {
    static bool done = false;
    if (done) return;
    // Set before registering, so a nested call returns at once.
    done = true;

    // Returning shared_ptr<void> gives both kinds one loader signature; a typed shared_ptr
    // converted to it keeps its deleter.
    Assets::instance().registerKind(
        AudioClip::assetKind, {".wav", ".ogg"},
        [](const std::string& file, std::string& error) -> std::shared_ptr<void> {
            return AudioClip::load(file, error);
        });
    Assets::instance().registerKind(
        AudioMixer::assetKind, {".mixer", ".json"},
        [](const std::string& file, std::string& error) -> std::shared_ptr<void> {
            return AudioMixer::load(file, error);
        });

    ComponentRegistry::instance()
        .add<AudioSource>("AudioSource")
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop)
        .method("pause", &AudioSource::pause)
        .method("unPause", &AudioSource::unPause);
}

}  // namespace engine
