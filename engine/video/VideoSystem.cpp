/*
 * Keeps handles to the started videos, oldest first, and answers from that list which one is on
 * screen, which ones a tap skips and what render() presents.
 */
#include "engine/video/VideoSystem.h"

#include <algorithm>

#include "engine/video/VideoPlayer.h"

namespace engine {

void VideoSystem::started(VideoPlayer& p) {
    // Dropping any earlier entry keeps one per player and moves a restarted one to the end, where
    // showing() looks first: A, B, then A again leaves B, A.
    stopped(p);
    active_.push_back(&p);
}

void VideoSystem::stopped(VideoPlayer& p) {
    std::erase_if(active_, [&](const Ref<VideoPlayer>& r) { return !r || r.get() == &p; });
}

VideoPlayer* VideoSystem::showing() const {
    for (auto it = active_.rbegin(); it != active_.rend(); ++it) {
        VideoPlayer* p = it->get();
        if (p && (p->isPlaying() || p->isPaused())) return p;
    }
    return nullptr;
}

bool VideoSystem::tap() {
    bool skipped = false;
    auto players = active_;  // skip() changes the list
    for (auto& r : players) {
        VideoPlayer* p = r.get();
        if (p && p->skipOnTap && p->isPlaying()) {
            p->skip();
            skipped = true;
        }
    }
    return skipped;
}

void VideoSystem::render() {
    std::erase_if(active_, [](const Ref<VideoPlayer>& r) { return !r; });
    if (!presenter_) return;
    if (VideoPlayer* p = showing())
        if (const VideoFrame* f = p->currentFrame()) presenter_(*f);
}

}  // namespace engine
