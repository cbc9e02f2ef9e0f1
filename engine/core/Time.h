#pragma once

namespace engine {

// The frame loop's clocks. Game time is scaled by `timeScale` (0 stops it,
// and with it the physics steps); unscaled time always runs.
struct Time {
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;  // seconds per physics step
    int maxStepsPerFrame = 8;      // physics steps beyond this in one frame are dropped

    // Set by the frame loop.
    float frameDeltaTime = 0.0f;     // scaled duration of the current frame
    float unscaledDeltaTime = 0.0f;  // real duration of the current frame
    double time = 0.0;               // game clock, seconds since the world began
    double unscaledTime = 0.0;
    double fixedTime = 0.0;          // game time of the last physics step
    long long frameCount = 0;
    bool inFixedStep = false;

    // The duration a hook should integrate over: the physics step inside a
    // physics step, the frame's scaled duration everywhere else.
    float deltaTime() const { return inFixedStep ? fixedDeltaTime : frameDeltaTime; }
};

}  // namespace engine
