// How fast the worker decodes the intro (960 x 540 at 30 fps) into RGBA
// pictures, against the 30 it has to deliver each second.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "engine/video/VideoDecoder.h"

using engine::VideoDecoder;

namespace {

const std::string kIntro = std::string(MOONWAKE_GENERATED_DIR) + "/video/intro.mp4";

// The whole clip through the worker, each picture taken as soon as it is
// ready; the time is the wall clock of the main thread waiting for them.
void BM_DecodeTheIntro(benchmark::State& state) {
    std::int64_t frames = 0;
    double clipSeconds = 0;
    for (auto _ : state) {
        VideoDecoder d;
        std::string error;
        if (!d.open(kIntro, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        clipSeconds = d.length();
        d.start(false);
        // Asks for the frames in order, so none is skipped as late.
        for (int i = 0;; ++i) {
            std::unique_ptr<engine::VideoFrame> f;
            while (!(f = d.takeFrameDue(i / 30.0)) && !d.finished()) std::this_thread::yield();
            if (!f) {
                // Finished: whatever is still queued.
                if (!(f = d.takeFrameDue(i / 30.0))) break;
            }
            ++frames;
            d.recycle(std::move(f));
        }
    }
    state.SetItemsProcessed(frames);
    state.counters["frames_per_clip"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["clip_seconds"] = clipSeconds;
}
BENCHMARK(BM_DecodeTheIntro)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
