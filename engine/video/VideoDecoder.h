#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/video/VideoFrame.h"

namespace engine {

// Decodes one video file on a worker thread into RGBA frames, a few frames
// ahead of what is shown. The main thread asks for the frame due at its
// playback time; frames it has finished with come back for reuse.
class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();  // stops and joins the worker
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens the file on the calling thread, so a bad file is reported at once.
    bool open(const std::string& file, std::string& error);
    // Starts the worker; with `loop` it seeks back to the start at the end and
    // keeps counting time, so frame times grow past the clip's length.
    void start(bool loop);
    void stop();

    // The newest frame whose time is at or before `time`, or null when none
    // is due (yet). Older due frames are skipped and recycled.
    std::unique_ptr<VideoFrame> takeFrameDue(double time);
    // Hands a frame back so its buffer can be reused.
    void recycle(std::unique_ptr<VideoFrame> frame);
    // The worker has decoded the last frame (never true while looping).
    bool finished() const { return finished_.load(); }

    int width() const { return width_; }
    int height() const { return height_; }
    double length() const { return length_; }

    static constexpr std::size_t kQueued = 4;  // frames decoded ahead

private:
    struct Impl;  // the FFmpeg state, touched only by the worker once started
    void run();
    bool decodeNext(VideoFrame& out);

    std::unique_ptr<Impl> impl_;
    int width_ = 0, height_ = 0;
    double length_ = 0.0;
    bool loop_ = false;

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<VideoFrame>> ready_;
    std::vector<std::unique_ptr<VideoFrame>> spare_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace engine
