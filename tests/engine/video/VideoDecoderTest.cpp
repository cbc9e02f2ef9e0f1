#include "engine/video/VideoDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using engine::VideoDecoder;
using engine::VideoFrame;

const std::string kTestClip = std::string(MOONWAKE_GENERATED_DIR) + "/video/test_clip.mp4";

// Takes frames as a player would, stepping a clock; waits (in real time, with
// a generous bound) for the worker when it has not caught up yet.
std::vector<std::unique_ptr<VideoFrame>> collect(VideoDecoder& d, double until, double step) {
    std::vector<std::unique_ptr<VideoFrame>> frames;
    for (double t = 0; t <= until + 1e-9; t += step) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::unique_ptr<VideoFrame> f;
        while (!(f = d.takeFrameDue(t)) && !d.finished() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (f) frames.push_back(std::move(f));
    }
    return frames;
}

TEST(VideoDecoder, DecodesEveryFrameOnTheWorkerAtItsTime) {
    VideoDecoder d;
    std::string error;
    ASSERT_TRUE(d.open(kTestClip, error)) << error;
    EXPECT_EQ(d.width(), 64);
    EXPECT_EQ(d.height(), 36);
    EXPECT_NEAR(d.length(), 1.0, 1e-6);
    d.start(false);
    auto frames = collect(d, 0.95, 0.1);
    ASSERT_EQ(frames.size(), 10u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i]->width, 64);
        EXPECT_EQ(frames[i]->height, 36);
        ASSERT_EQ(frames[i]->rgba.size(), 64u * 36u * 4u);
        EXPECT_NEAR(frames[i]->time, 0.1 * static_cast<double>(i), 1e-6);
        EXPECT_EQ(frames[i]->rgba[3], 255);  // opaque
    }
    // The picture changes from frame to frame: the red channel of the
    // background rises through the clip (the generator's ramp).
    EXPECT_LT(frames[0]->rgba[0] + 100, frames[9]->rgba[0]);
    // The white square moves right by five pixels a frame.
    auto white = [](const VideoFrame& f, int x, int y) {
        return f.rgba[(y * f.width + x) * 4 + 1] > 200;
    };
    EXPECT_TRUE(white(*frames[0], 9, 16));
    EXPECT_FALSE(white(*frames[0], 30, 16));
    EXPECT_TRUE(white(*frames[5], 34, 16));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!d.finished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(d.finished());
}

TEST(VideoDecoder, LatePicturesAreSkippedNotQueued) {
    VideoDecoder d;
    std::string error;
    ASSERT_TRUE(d.open(kTestClip, error)) << error;
    d.start(false);
    // A clock that jumps: only the newest due frame is returned each time.
    auto frames = collect(d, 0.95, 0.45);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NEAR(frames[0]->time, 0.0, 1e-6);
    // The worker is only kQueued frames ahead, so the jump may land before
    // it has caught up; what comes is never older than the last one.
    EXPECT_GT(frames[1]->time, frames[0]->time);
    EXPECT_GT(frames[2]->time, frames[1]->time);
    EXPECT_LE(frames[2]->time, 0.9 + 1e-6);
}

TEST(VideoDecoder, LoopingKeepsTheClockRunning) {
    VideoDecoder d;
    std::string error;
    ASSERT_TRUE(d.open(kTestClip, error)) << error;
    d.start(true);
    auto frames = collect(d, 2.45, 0.1);
    ASSERT_EQ(frames.size(), 25u);
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_NEAR(frames[i]->time, 0.1 * static_cast<double>(i), 1e-6) << i;
    EXPECT_FALSE(d.finished());
    // Frame 12 is frame 2 again, a loop later.
    EXPECT_EQ(frames[12]->rgba, frames[2]->rgba);
    d.stop();  // joins a worker waiting on a full queue
}

TEST(VideoDecoder, ABadFileIsReportedWithItsName) {
    VideoDecoder d;
    std::string error;
    EXPECT_FALSE(d.open("/nonexistent/intro.mp4", error));
    EXPECT_NE(error.find("/nonexistent/intro.mp4: error: "), std::string::npos) << error;
    d.start(false);  // harmless: nothing was opened
    EXPECT_EQ(d.takeFrameDue(10.0), nullptr);
}

}  // namespace
