// The store's cost on the frame: the commit at the end of a frame that wrote
// (target: under 5 ms), and a read at the moment of use.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/store/Store.h"

namespace {

// A save directory on the disk the game would use, removed afterwards.
struct BenchDir {
    std::string path;
    BenchDir() {
        std::string t = (std::filesystem::temp_directory_path() / "moonwake-bench-XXXXXX").string();
        path = mkdtemp(t.data()) ? t : "";
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// About the size of a finished game: every level completed with three stars
// and a best time, plus the fixed keys.
void fillLikeAFinishedGame(engine::Store& s) {
    for (int level = 2; level <= 71; ++level) {
        std::string l = std::to_string(level);
        s.setInt("planet" + l, 1);
        for (int k = 0; k < 3; ++k) s.setInt("planet" + l + "star" + std::to_string(k), 1);
        s.setFloat("levelTime" + l, 12.34f);
    }
    s.setFloat("mV", 0.5f);
    s.setInt("cEP", 210);
    s.setString("LastRewardTime", "2024-06-01T10:00:00.0000000+02:00");
    s.flush();
}

// A level completion: completion, stars, EP, best time, banner counters.
void BM_WriteTenKeysAndFlush(benchmark::State& state) {
    BenchDir dir;
    auto s = engine::Store::open(dir.path);
    fillLikeAFinishedGame(*s);
    int n = 0;
    for (auto _ : state) {
        ++n;
        s->setInt("planet12", 1);
        s->setInt("planet12star0", 1);
        s->setInt("planet12star1", 1);
        s->setInt("planet12star2", 1);
        s->setInt("cEP", n);
        s->setFloat("levelTime12", 10.0f + static_cast<float>(n % 100) * 0.01f);
        s->setInt("sbhbs", n % 3);
        s->setInt("hasra", 1);
        s->setInt("noms", n % 5);
        s->setString("LastRewardTime", std::to_string(n));
        benchmark::DoNotOptimize(s->flush());
    }
}
BENCHMARK(BM_WriteTenKeysAndFlush)->Unit(benchmark::kMillisecond);

// Dragging the volume slider: one key per frame.
void BM_WriteOneKeyAndFlush(benchmark::State& state) {
    BenchDir dir;
    auto s = engine::Store::open(dir.path);
    fillLikeAFinishedGame(*s);
    float v = 0.0f;
    for (auto _ : state) {
        v = v > 1.0f ? 0.0f : v + 0.01f;
        s->setFloat("mV", v);
        benchmark::DoNotOptimize(s->flush());
    }
}
BENCHMARK(BM_WriteOneKeyAndFlush)->Unit(benchmark::kMillisecond);

void BM_ReadInt(benchmark::State& state) {
    BenchDir dir;
    auto s = engine::Store::open(dir.path);
    fillLikeAFinishedGame(*s);
    for (auto _ : state) benchmark::DoNotOptimize(s->getInt("planet40star1"));
}
BENCHMARK(BM_ReadInt)->Unit(benchmark::kMicrosecond);

void BM_ReadMissingKey(benchmark::State& state) {
    BenchDir dir;
    auto s = engine::Store::open(dir.path);
    fillLikeAFinishedGame(*s);
    for (auto _ : state) benchmark::DoNotOptimize(s->getInt("adInSector3"));
}
BENCHMARK(BM_ReadMissingKey)->Unit(benchmark::kMicrosecond);

// A read in a frame that has already written: inside the open transaction.
void BM_ReadIntAfterAWrite(benchmark::State& state) {
    BenchDir dir;
    auto s = engine::Store::open(dir.path);
    fillLikeAFinishedGame(*s);
    s->setInt("cEP", 1);
    for (auto _ : state) benchmark::DoNotOptimize(s->getInt("planet40star1"));
}
BENCHMARK(BM_ReadIntAfterAWrite)->Unit(benchmark::kMicrosecond);

// Start-up: opening an existing save, with its checks.
void BM_OpenExistingSave(benchmark::State& state) {
    BenchDir dir;
    fillLikeAFinishedGame(*engine::Store::open(dir.path));
    for (auto _ : state) benchmark::DoNotOptimize(engine::Store::open(dir.path));
}
BENCHMARK(BM_OpenExistingSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
