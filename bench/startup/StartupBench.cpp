// What a start costs inside the process: the first level's scene built and
// its first frame run, its pictures decoded, and the game's templates copied
// (effects and moons are copied while the level plays). Whole-process start,
// shared objects included, is measured with hyperfine (README, Performance).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/render/PixelFile.h"
#include "engine/render/PngFile.h"
#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"
#include "tests/support/HeadlessGame.h"

namespace {

std::unique_ptr<engine::Game> makeGame() { return testsupport::headlessGame(); }

// The first level (scene 2) loaded and one frame run, as `moonwake
// --headless --scene 2 --frames 1` does after its libraries are loaded.
void BM_StartLevel1Headless(benchmark::State& state) {
    for (auto _ : state) {
        auto g = makeGame();
        std::string err;
        if (!g->loadScene(2, err)) std::abort();
        g->frame();
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartLevel1Headless)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 32 pictures level 1 draws (12 Mpixel), read with libpng.
std::vector<std::string> levelPictures() {
    std::vector<std::string> files;
    for (const char* n :
         {"bg/nebula_1", "bg/nebula_2", "bg/space_far", "bg/stars_far", "bg/stars_mid",
          "bg/stars_near", "level/border", "level/fade", "level/finish", "level/star",
          "level/teleport_in", "level/teleport_out", "obstacle/asteroid_0", "obstacle/asteroid_1",
          "obstacle/asteroid_2", "obstacle/asteroid_3", "obstacle/asteroid_4",
          "obstacle/asteroid_5", "obstacle/spikes", "planet/gravity_ring", "planet/planet_0",
          "planet/planet_2", "planet/planet_5", "player/skin_0", "level/pointer", "moon/moon",
          "fx/ring", "fx/spark", "fx/shard", "fx/smoke", "fx/star_particle", "fx/dot"})
        files.push_back(std::string(MOONWAKE_GENERATED_DIR) + "/art/" + n + ".png");
    return files;
}

// PNG, one after another on one thread, as the game did at scene load.
void BM_DecodeLevel1PicturesOneByOne(benchmark::State& state) {
    const auto files = levelPictures();
    for (auto _ : state) {
        for (const auto& f : files) {
            std::vector<std::uint8_t> rgba;
            int w = 0, h = 0;
            std::string err;
            if (!engine::png::read(f, rgba, w, h, err)) std::abort();
            benchmark::DoNotOptimize(rgba.data());
        }
    }
}
BENCHMARK(BM_DecodeLevel1PicturesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same pictures from the art tool's packed copies, one after another.
void BM_DecodeLevel1PackedPicturesOneByOne(benchmark::State& state) {
    const auto files = levelPictures();
    for (auto _ : state) {
        for (const auto& f : files) {
            std::vector<std::uint8_t> rgba;
            int w = 0, h = 0;
            std::string err;
            if (!engine::pixels::read(engine::pixels::packedFor(f), rgba, w, h, err)) std::abort();
            benchmark::DoNotOptimize(rgba.data());
        }
    }
}
BENCHMARK(BM_DecodeLevel1PackedPicturesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

// As the renderer does before the first frame it draws: the packed copies,
// on a few threads.
void BM_DecodeLevel1PicturesTogether(benchmark::State& state) {
    const auto files = levelPictures();
    for (auto _ : state) {
        std::vector<std::shared_ptr<engine::Texture>> textures;
        std::string err;
        for (const auto& f : files) textures.push_back(engine::Texture::load(f, err));
        engine::Texture::decodePending();
        benchmark::DoNotOptimize(textures.front()->pixels().data());
    }
}
BENCHMARK(BM_DecodeLevel1PicturesTogether)->Unit(benchmark::kMillisecond)->UseRealTime();

// Copying one of the game's templates and removing it again, from the
// compiled form (arg 1) or by walking the JSON (arg 0), in a world of its
// own so that the frame that frees the copy has nothing else to do.
void BM_CopyTemplate(benchmark::State& state, const char* name) {
    auto g = makeGame();  // registers the components, finds the content
    engine::World w;
    std::string err;
    auto data = engine::Assets::instance().load("template", name, err);
    if (!data) std::abort();
    const auto* t = static_cast<engine::Template*>(data.get());
    const engine::Template fromJson(
        t->file(), std::shared_ptr<const void>(std::shared_ptr<const void>(), t->rootEntry()));
    const engine::Template& use = state.range(0) ? *t : fromJson;
    for (auto _ : state) {
        engine::Object* copy = engine::instantiate(use, {0, 0, 0});
        if (!copy) std::abort();
        w.destroy(*copy);
        w.frame(0.0f);  // frees what was destroyed
    }
}
BENCHMARK_CAPTURE(BM_CopyTemplate, Moon, "templates/Moon")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CopyTemplate, StarCollect, "templates/StarCollect")
    ->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CopyTemplate, PlanetExplosion, "templates/PlanetExplosion")
    ->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
