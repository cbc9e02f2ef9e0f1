#pragma once
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/video/VideoFrame.h"

namespace engine {

class VideoPlayer;

// Knows which videos are playing: decides whether pictures are decoded at
// all (not when headless), hands the picture to show to whoever draws it, and
// turns a tap into a skip.
class VideoSystem : public System {
public:
    explicit VideoSystem(bool headless = true) : headless_(headless) {}

    // False when headless: players only keep time and raise their end events.
    bool decodes() const { return !headless_; }

    // Called from render() with the picture of the most recently started
    // video that has one. The app points it at the renderer.
    using Presenter = std::function<void(const VideoFrame&)>;
    void setPresenter(Presenter p) { presenter_ = std::move(p); }

    // A tap or click anywhere on the screen: skips every playing video whose
    // skipOnTap is set. True when one was skipped, so input can swallow it.
    bool tap();

    // The most recently started video still playing (or paused), or null.
    VideoPlayer* showing() const;

    void render() override;

    // Kept by VideoPlayer.
    void started(VideoPlayer& p);
    void stopped(VideoPlayer& p);

private:
    bool headless_;
    Presenter presenter_;
    std::vector<Ref<VideoPlayer>> active_;
};

}  // namespace engine
