#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoFrame.h"

namespace engine {

class VideoDecoder;
class VideoSystem;

// Plays a video clip full screen. Time runs with the frame's unscaled
// duration, so a headless run plays a clip in exactly the frames it steps;
// with decoding on (not headless), pictures come from a worker thread and the
// one due at the current time is shown. When the clip's length has passed,
// the end event is raised: code handlers first, then the scene's `onEnd`
// calls. A looping clip raises it at each loop point.
class VideoPlayer : public Component {
public:
    Asset<VideoClip> clip;    // the video shown; may be empty
    bool playOnAwake = true;  // starts as the scene goes live (or the player is enabled)
    bool isLooping = false;   // starts over at the end, raising the end event each time
    bool skipOnTap = true;  // a tap anywhere (VideoSystem::tap) skips to the end
    std::vector<MethodCall> onEnd;  // called when the clip ends or is skipped

    using EndHandler = std::function<void(VideoPlayer&)>;
    // Returns an id for removeEndHandler.
    int addEndHandler(EndHandler handler);
    void removeEndHandler(int id);

    VideoPlayer();
    ~VideoPlayer() override;

    void reflect(Reflector& r) override;
    // Plays when playOnAwake and a clip is set at that moment (as the scene
    // goes live, or when its object is shown).
    void onEnable() override;
    void onUpdate() override;
    void onDisable() override;  // stops, without an end event
    void onDestroy() override;

    // From the start; continues instead when paused; nothing while playing.
    void play();
    void pause();
    // Back to the start, picture cleared, no end event.
    void stop();
    // Jumps to the end and raises the end event. Nothing when not playing.
    void skip();

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    // Seconds into the clip (wraps when looping); length() of the clip or 0.
    double time() const { return time_; }
    double length() const;

    // The picture to show now, or null (headless, nothing decoded yet, or
    // stopped). Stays on the last picture after the end until stop().
    const VideoFrame* currentFrame() const { return frame_.get(); }

    // Moves playback on by `dt` seconds; onUpdate calls it with the frame's
    // unscaled duration (not in the frame play() was called in).
    void advance(double dt);

private:
    VideoSystem& video() const;
    void finishPlayback();
    void raiseEnd();

    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;     // within the clip
    double elapsed_ = 0.0;  // since play(), loops included: the decoder's clock
    long long startFrame_ = -1;
    std::unique_ptr<VideoDecoder> decoder_;
    std::unique_ptr<VideoFrame> frame_;
    struct Handler {
        int id;
        EndHandler fn;
    };
    std::vector<Handler> handlers_;
    int nextHandler_ = 1;
};

}  // namespace engine
