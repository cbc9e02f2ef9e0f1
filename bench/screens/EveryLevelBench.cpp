// Every level of the scene list, headless with the shipped content: loading
// it over itself (a retry, a game over, the next level), loading it with
// every asset dropped first (its first load in a run), and a frame of it
// that no screenshot asks for, over its first five seconds with its
// solution's drags played (the level started again every 300 frames, off
// the clock). One benchmark of each per level, named after its file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneManager.h"
#include "bench/screens/LevelGame.h"
#include "game/registerGame.h"

namespace {

constexpr int kFramesPerRun = 300;


void loadLevel(benchmark::State& state, int scene, bool cold) {
    auto g = openLevelGame(scene);
    std::string err;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            engine::Assets::instance().clearCache();
            state.ResumeTiming();
        }
        if (!g->world().loadSceneNow(scene, &err)) state.SkipWithError(err.c_str());
        state.PauseTiming();
        g->frame();  // the level's first frame (its start hooks), as in play
        state.ResumeTiming();
    }
}

void headlessFrame(benchmark::State& state, int scene, std::string solution) {
    auto g = openLevelGame(scene);
    std::string err;
    auto script = engine::ScriptedInput::load(solution, err);
    auto restart = [&] {
        g->loadScene(scene, err);
        if (script) {
            script->rewind();
            g->input()->setScript(script);
        }
    };
    restart();
    int frame = 0;
    for (auto _ : state) {
        if (frame == kFramesPerRun) {
            state.PauseTiming();
            restart();
            frame = 0;
            state.ResumeTiming();
        }
        g->frame();
        ++frame;
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    engine::SceneManager scenes;
    std::string err;
    if (!scenes.loadManifest(std::string(MOONWAKE_CONTENT_DIR) + "/scenes/manifest.json", err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    for (const auto& e : scenes.entries()) {
        if (e.index < 2) continue;
        const std::string name = std::filesystem::path(e.file).stem().string();
        std::string solution = e.file.substr(0, e.file.rfind('.')) + ".input";
        const int scene = e.index;
        benchmark::RegisterBenchmark(("LoadOverItself/" + name).c_str(),
                                     [scene](benchmark::State& s) { loadLevel(s, scene, false); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LoadCold/" + name).c_str(),
                                     [scene](benchmark::State& s) { loadLevel(s, scene, true); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("HeadlessFrame/" + name).c_str(),
                                     [scene, solution](benchmark::State& s) { headlessFrame(s, scene, solution); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
