#pragma once
#include <chrono>

namespace engine::driver_time {

// Time spent in the graphics driver's calls: opening the video subsystem,
// the window and the renderer, uploading textures and presenting a frame.
// Their sum tells a slow start's own share from the driver's (under Xvfb
// with a software rasterizer, the driver's is most of it). Main thread only.
class Scope {
public:
    Scope() : started_(std::chrono::steady_clock::now()) {}
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    std::chrono::steady_clock::time_point started_;
};

// The total so far.
double milliseconds();

}  // namespace engine::driver_time
