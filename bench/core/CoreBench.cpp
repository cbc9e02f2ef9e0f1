// The object model's costs: a frame over many idle components, loading a
// large scene, and copying templates in and out.
#include <benchmark/benchmark.h>

#include <deque>
#include <sstream>
#include <string>

#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Template.h"

using namespace engine;

namespace {

// Does nothing per frame, like most of a level's components most of the time.
struct Idle : Component {
    float speed = 1.0f;
    Vec2 target;
    void reflect(Reflector& r) override {
        field(r, "speed", speed);
        field(r, "target", target);
    }
    void onUpdate() override { benchmark::DoNotOptimize(speed); }
};
struct Idle2 : Idle {};
struct Idle3 : Idle {};

void registerIdle() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& reg = ComponentRegistry::instance();
    reg.add<Idle>("Idle");
    reg.add<Idle2>("Idle2");
    reg.add<Idle3>("Idle3");
    registerTemplateAssets();
}

void BM_FrameOver10kObjects(benchmark::State& state) {
    World w;
    for (int i = 0; i < 10000; ++i) {
        Object& o = w.createObject("o" + std::to_string(i));
        o.addComponent<Idle>();
        o.addComponent<Idle2>();
        o.addComponent<Idle3>();
    }
    w.frame(1.0f / 60.0f);
    for (auto _ : state) w.frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 30000);
}
BENCHMARK(BM_FrameOver10kObjects)->Unit(benchmark::kMicrosecond);

std::string bigScene(int n) {
    std::ostringstream s;
    s << R"({ "format": 1, "objects": [)";
    for (int i = 0; i < n; ++i) {
        if (i) s << ",";
        s << R"({ "name": "Rock )" << i << R"(", "position": [)" << i % 50 << ", " << i / 50
          << R"(], "components": [ { "type": "Idle", "speed": 2.5, "target": [1, 2] },
               { "type": "Idle2" } ] })";
    }
    s << "] }";
    return s.str();
}

void BM_Load2000ObjectScene(benchmark::State& state) {
    registerIdle();
    const std::string text = bigScene(2000);
    World w;
    for (auto _ : state) {
        std::string error;
        if (!buildSceneText(w, "big.json", text, error)) state.SkipWithError(error.c_str());
        w.commitStaged();
        state.PauseTiming();
        while (!w.sceneRoots().empty()) w.destroyImmediate(*w.sceneRoots().back());
        w.frame(0.0f);  // frees what was destroyed
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load2000ObjectScene)->Unit(benchmark::kMillisecond);

void BM_TemplateChurn20Objects(benchmark::State& state) {
    registerIdle();
    World w;
    Object& root = w.createObject("Effect");
    root.addComponent<Idle>();
    for (int i = 0; i < 19; ++i) w.createObject("Part " + std::to_string(i), &root).addComponent<Idle2>();
    root.setActive(false);
    for (auto _ : state) {
        Object* copy = instantiate(root, {1, 2, 0});
        w.destroy(*copy);
        w.frame(0.0f);
    }
}
BENCHMARK(BM_TemplateChurn20Objects)->Unit(benchmark::kMicrosecond);

// A storm of short-lived hazards: range(0) roots, the oldest (the first in
// scene order) destroyed and a new one made at the end, one of each a round.
// What was destroyed is freed every 256 rounds, off the clock.
void BM_DestroyOldestOfManyRoots(benchmark::State& state) {
    World w;
    std::deque<Object*> live;
    for (int i = 0; i < state.range(0); ++i) live.push_back(&w.createObject("Shot"));
    int rounds = 0;
    for (auto _ : state) {
        w.destroyImmediate(*live.front());
        live.pop_front();
        live.push_back(&w.createObject("Shot"));
        if (++rounds % 256 == 0) {
            state.PauseTiming();
            w.frame(0.0f);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_DestroyOldestOfManyRoots)
    ->Arg(100)
    ->Arg(3000)
    ->Arg(30000)
    ->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
