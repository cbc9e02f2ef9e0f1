#pragma once
#include <memory>
#include <string>

namespace engine {

// A video asset (kind "video": .mp4, .mkv, .webm, .avi). Loading only probes
// the file for its length and picture size; the pictures are decoded while
// the clip plays (VideoDecoder), and not at all when running headless.
class VideoClip {
public:
    static constexpr const char* assetKind = "video";

    std::string file;       // resolved path
    double length = 0.0;    // seconds
    int width = 0;
    int height = 0;
    double frameRate = 0.0;  // frames per second, 0 when the file does not say

    static std::shared_ptr<VideoClip> load(const std::string& file, std::string& error);
};

}  // namespace engine
