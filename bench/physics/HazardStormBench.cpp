// The hazard storm of HazardStorm.h, one whole 60 s storm per iteration,
// through the engine and on Box2D directly. The ratio of the two is the
// figure to watch; the counters show both built the same world.
#include <benchmark/benchmark.h>

#include "HazardStorm.h"

namespace {

void report(benchmark::State& state, const storm::Result& r) {
    state.counters["spawned"] = static_cast<double>(r.spawned);
    state.counters["peakLive"] = r.peakLive;
    state.counters["playerEvents"] = static_cast<double>(r.playerEvents);
}

void BM_StormEngine(benchmark::State& state) {
    storm::Result r;
    for (auto _ : state) r = storm::runEngine();
    report(state, r);
}
BENCHMARK(BM_StormEngine)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StormDirectBox2D(benchmark::State& state) {
    storm::Result r;
    for (auto _ : state) r = storm::runDirect();
    report(state, r);
}
BENCHMARK(BM_StormDirectBox2D)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StormDirectBox2DSleeping(benchmark::State& state) {
    storm::Result r;
    for (auto _ : state) r = storm::runDirect(storm::kSteps, true);
    report(state, r);
}
BENCHMARK(BM_StormDirectBox2DSleeping)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
