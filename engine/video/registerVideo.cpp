/*
 * Makes video files loadable as assets and the VideoPlayer component, with four methods, available
 * by name, through two shared registries.
 */
#include "engine/video/registerVideo.h"

#include "engine/scene/Assets.h"
#include "engine/scene/Registry.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"

namespace engine {

void registerVideo() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a repeat call returns early and neither the kind nor the
    // component is added twice.
    done = true;

    Assets::instance().registerKind(
        VideoClip::assetKind, {".mp4", ".mkv", ".webm", ".avi"},
        [](const std::string& file, std::string& error) -> std::shared_ptr<void> {
            return VideoClip::load(file, error);
        });

    ComponentRegistry::instance()
        .add<VideoPlayer>("VideoPlayer")
        .method("play", &VideoPlayer::play)
        .method("pause", &VideoPlayer::pause)
        .method("stop", &VideoPlayer::stop)
        .method("skip", &VideoPlayer::skip);
}

}  // namespace engine
