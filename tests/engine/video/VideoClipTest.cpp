/*
 * Loads generated media through VideoClip::load and checks the size, length and frame rate it
 * reports, or the message it leaves in `error` when it returns nothing. No pictures are looked at
 * here.
 */
#include "engine/video/VideoClip.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/media/Ffmpeg.h"

namespace {

using engine::VideoClip;

// Has to run before anything else in the same process loads a clip, because its first check
// expects FFmpeg not to be loaded yet.
TEST(VideoClip, GeneratedClipsReportTheirLengthAndSize) {
    struct Case {
        const char* file;
        int width, height;
        double length, fps;
    };
    const Case cases[] = {
        {"test_clip.mp4", 64, 36, 1.0, 10.0},
        {"intro.mp4", 960, 540, 6.0, 30.0},
    };
    // FFmpeg is not part of the program until a clip needs it.
    EXPECT_FALSE(engine::media::ffmpegLoaded());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        auto clip =
            VideoClip::load(std::string(MOONWAKE_GENERATED_DIR) + "/video/" + c.file, error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->width, c.width);
        EXPECT_EQ(clip->height, c.height);
        EXPECT_NEAR(clip->length, c.length, 1e-6);
        EXPECT_NEAR(clip->frameRate, c.fps, 1e-6);
        EXPECT_TRUE(engine::media::ffmpegLoaded());
    }
}

TEST(VideoClip, FilesThatAreNotVideosAreRefused) {
    std::string error;
    EXPECT_FALSE(VideoClip::load("/nonexistent/intro.mp4", error));
    // The message starts with the path, so a log line alone tells which file failed.
    EXPECT_NE(error.find("/nonexistent/intro.mp4: error: "), std::string::npos) << error;

    // A sound is a media file, but has no pictures.
    EXPECT_FALSE(
        VideoClip::load(std::string(MOONWAKE_GENERATED_DIR) + "/audio/click.wav", error));
    // This file exists, so the refusal comes from its contents and not from a failed open.
    EXPECT_NE(error.find("no video stream"), std::string::npos) << error;
}

}  // namespace
