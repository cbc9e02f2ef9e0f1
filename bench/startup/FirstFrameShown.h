#pragma once
#include <chrono>
#include <cstdio>

// What the bare start-up programs print once their first frame is on the
// screen, in the words the game's log uses ("first frame shown N ms after
// the start"), flushed at once: bench_first_frame reads it as it comes.
inline void sayFirstFrameShown(std::chrono::steady_clock::time_point started) {
    std::printf(
        "first frame shown %.0f ms after the start\n",
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    std::fflush(stdout);
}
