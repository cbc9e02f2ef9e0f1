// The real first level (scene 2) as `moonwake --headless` runs it: the whole
// game in-process (every system, the shipped content), one 1/60 s frame at a
// time. The level is started again every 300 frames, off the clock, so each
// run covers its first five seconds: the start fade, the movers, the camera.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/support/HeadlessGame.h"

namespace {

constexpr int kLevel = 2;
constexpr int kFramesPerRun = 300;

void runLevel(benchmark::State& state, bool draw) {
    std::string err;
    auto g = testsupport::headlessGame();
    if (!g->loadScene(kLevel, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        if (frame == kFramesPerRun) {
            state.PauseTiming();
            g->loadScene(kLevel, err);
            frame = 0;
            state.ResumeTiming();
        }
        if (draw) g->drawNextFrame();
        g->frame();
        ++frame;
    }
}

// A frame no one looks at: no screenshot asked for it.
void BM_Level1HeadlessFrame(benchmark::State& state) { runLevel(state, false); }
BENCHMARK(BM_Level1HeadlessFrame)->Unit(benchmark::kMicrosecond);

// A frame a screenshot asked for: drawn in full at 1920 x 1080.
void BM_Level1HeadlessFrameDrawn(benchmark::State& state) { runLevel(state, true); }
BENCHMARK(BM_Level1HeadlessFrameDrawn)->Unit(benchmark::kMillisecond);

// From an empty process state to the end of the level's first frame, in
// process: the game's set-up, the scene's load with its art decoded afresh,
// and one frame. What the loader of the executable costs before main() is
// not in it (time `moonwake --headless --scene 2 --frames 1` for that).
void BM_Level1StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        std::string err;
        auto g = testsupport::headlessGame();
        if (!g->loadScene(kLevel, err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        g->frame();
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Level1StartToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
