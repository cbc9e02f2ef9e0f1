// What a scene change costs the frame it happens in: the first level (scene
// 2) loaded over itself, as a retry or a game over does, with the game
// manager of scene 0 alive; the real content, headless. For scale, the bare
// JSON parse of the level file with nlohmann, and with the loader's parser.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ContentJson.h"
#include "bench/screens/LevelGame.h"
#include "game/registerGame.h"

namespace {

constexpr int kLevel = 2;


// The load alone: build the new scene, tear the old one down, run the new
// objects' creation hooks and the scene-loaded calls (World::loadSceneNow
// is what the end of a frame runs for a requested load).
void BM_LoadLevelOverItself(benchmark::State& state) {
    auto g = openLevelGame(kLevel);
    std::string err;
    for (auto _ : state) {
        if (!g->world().loadSceneNow(kLevel, &err)) state.SkipWithError(err.c_str());
        state.PauseTiming();
        g->frame();  // the level's first frame (its start hooks), as in play
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLevelOverItself)->Unit(benchmark::kMillisecond);

// The same with every asset dropped first, as the first load of a level in
// a run finds them: files read and parsed again.
void BM_LoadLevelWithColdAssets(benchmark::State& state) {
    auto g = openLevelGame(kLevel);
    std::string err;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Assets::instance().clearCache();
        state.ResumeTiming();
        if (!g->world().loadSceneNow(kLevel, &err)) state.SkipWithError(err.c_str());
        state.PauseTiming();
        g->frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLevelWithColdAssets)->Unit(benchmark::kMillisecond);

// A whole frame with the load in it (requested the way the loader asks, at
// the end of the frame), against the frame after it: the difference is the
// load's share.
void BM_FrameWithTheLoad(benchmark::State& state) {
    auto g = openLevelGame(kLevel);
    for (auto _ : state) {
        g->world().loadScene(kLevel);
        g->frame();
        state.PauseTiming();
        g->frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FrameWithTheLoad)->Unit(benchmark::kMillisecond);

void BM_FrameOfTheLevel(benchmark::State& state) {
    auto g = openLevelGame(kLevel);
    for (auto _ : state) g->frame();
}
BENCHMARK(BM_FrameOfTheLevel)->Unit(benchmark::kMillisecond);

void BM_ParseLevelJsonOnly(benchmark::State& state) {
    std::ifstream in(std::string(MOONWAKE_CONTENT_DIR) + "/scenes/level_01.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(s));
}
BENCHMARK(BM_ParseLevelJsonOnly)->Unit(benchmark::kMillisecond);

// The same text through the loader's own parse (engine::parseJsonText:
// simdjson, nlohmann only for what it leaves), into the same values.
void BM_ParseLevelJsonAsTheLoaderDoes(benchmark::State& state) {
    const std::string file = std::string(MOONWAKE_CONTENT_DIR) + "/scenes/level_01.json";
    std::string s, err;
    if (!engine::readTextFile(file, s, err)) state.SkipWithError(err.c_str());
    for (auto _ : state) {
        nlohmann::json doc;
        if (!engine::parseJsonText(file, s, doc, err)) state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_ParseLevelJsonAsTheLoaderDoes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
