#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// One decoded picture: tightly packed RGBA rows, top row first.
struct VideoFrame {
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
    int width = 0;
    int height = 0;
    double time = 0.0;  // seconds from the start of playback (loops keep counting)
};

}  // namespace engine
