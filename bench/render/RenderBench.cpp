// Frame cost of the world renderer on SDL's software renderer (headless),
// the slowest path the game can take. Each iteration is one World::frame:
// visibility checks, sorting, drawing and the flush.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace {

std::shared_ptr<engine::Sprite> roundSprite(int px) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(px) * px * 4);
    for (int y = 0; y < px; ++y)
        for (int x = 0; x < px; ++x) {
            float dx = (x + 0.5f) / px - 0.5f, dy = (y + 0.5f) / px - 0.5f;
            std::uint8_t* p = &rgba[(y * px + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / px);
            p[1] = static_cast<std::uint8_t>(y * 255 / px);
            p[2] = 200;
            p[3] = dx * dx + dy * dy < 0.25f ? 255 : 0;
        }
    return engine::Sprite::fromTexture(engine::Texture::fromRGBA(rgba.data(), px, px), 100.0f);
}

// A world with its renderer and a camera: drawn at 1280 x 720 every frame,
// or with `draw` false, never drawn at all.
struct Scene {
    engine::World world;
    engine::RenderSystem* rs;
    explicit Scene(bool draw = true) {
        engine::RenderSystem::Options o;
        if (draw) {
            o.width = 1280;
            o.height = 720;
            o.drawEveryFrame = true;
        } else {
            o.mode = engine::RenderSystem::Mode::None;
        }
        rs = &world.addSystem<engine::RenderSystem>(o);
        auto& cam = world.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<engine::Camera>();
    }
};

// state.range(0) sprites of 32 x 32 image pixels (about 23 x 23 target
// pixels at 1280 x 720), spread over the view; range(1) != 0 rotates them.
void BM_Sprites(benchmark::State& state) {
    Scene s;
    auto sprite = roundSprite(32);
    engine::Random rnd(1);
    for (int i = 0; i < state.range(0); ++i) {
        auto& o = s.world.createObject("S");
        o.transform().setPosition({rnd.range(-8.5f, 8.5f), rnd.range(-4.8f, 4.8f), 0});
        if (state.range(1)) o.transform().setRotation(rnd.range(0.0f, 360.0f));
        auto* sr = o.addComponent<engine::SpriteRenderer>();
        sr->setSprite(sprite);
        sr->sortingOrder = rnd.range(0, 10);
    }
    s.world.frame(1.0f / 60);
    for (auto _ : state) s.world.frame(1.0f / 60);
    state.counters["drawn"] = s.rs->lastDrawnDrawables();
}
BENCHMARK(BM_Sprites)->Args({5000, 0})->Args({5000, 1})->Args({1000, 0})->Unit(benchmark::kMillisecond);

// The same sprites with no drawing: what visibility, sorting and the walk
// over objects cost on their own.
void BM_SpritesNoDraw(benchmark::State& state) {
    Scene s(false);
    auto sprite = roundSprite(32);
    engine::Random rnd(1);
    for (int i = 0; i < state.range(0); ++i) {
        auto& ob = s.world.createObject("S");
        ob.transform().setPosition({rnd.range(-8.5f, 8.5f), rnd.range(-4.8f, 4.8f), 0});
        ob.addComponent<engine::SpriteRenderer>()->setSprite(sprite);
    }
    for (auto _ : state) s.world.frame(1.0f / 60);
}
BENCHMARK(BM_SpritesNoDraw)->Arg(5000)->Unit(benchmark::kMillisecond);

// What visibility costs in a level of mostly other things: 3,000 objects
// with three components that draw nothing, and 100 sprites, nothing drawn.
struct Inert : engine::Component {};
void BM_VisibilityAmongOtherComponents(benchmark::State& state) {
    Scene s(false);
    auto sprite = roundSprite(32);
    engine::Random rnd(1);
    for (int i = 0; i < 3000; ++i) {
        auto& ob = s.world.createObject("Thing");
        for (int k = 0; k < 3; ++k) ob.addComponent<Inert>();
    }
    for (int i = 0; i < 100; ++i) {
        auto& ob = s.world.createObject("S");
        ob.transform().setPosition({rnd.range(-12.0f, 12.0f), rnd.range(-7.0f, 7.0f), 0});
        ob.addComponent<engine::SpriteRenderer>()->setSprite(sprite);
    }
    s.world.frame(1.0f / 60);
    for (auto _ : state) s.rs->afterLateUpdate();
}
BENCHMARK(BM_VisibilityAmongOtherComponents)->Unit(benchmark::kMicrosecond);

// 300 looping systems holding 50 live particles each (a 1 s lifetime at 50
// per second), soft dots 0.3 units across: simulation plus drawing.
void BM_Particles(benchmark::State& state) {
    Scene s;
    engine::Random rnd(2);
    std::vector<engine::ParticleSystem*> systems;
    for (int i = 0; i < 300; ++i) {
        auto& o = s.world.createObject("Fx");
        o.transform().setPosition({rnd.range(-8.0f, 8.0f), rnd.range(-4.5f, 4.5f), 0});
        auto* ps = o.addComponent<engine::ParticleSystem>();
        ps->rateOverTime = 50;
        ps->maxParticles = 50;
        ps->startLifetime = {1, 1};
        ps->startSpeed = {0.5f, 1.5f};
        ps->startSize = {0.3f, 0.3f};
        ps->shape = engine::ParticleSystem::Shape::Circle;
        ps->radius = 0.3f;
        ps->colorOverLifetime = true;
        ps->play();
        systems.push_back(ps);
    }
    for (int i = 0; i < 90; ++i) s.world.frame(1.0f / 60);  // fill up
    for (auto _ : state) s.world.frame(1.0f / 60);
    long alive = 0;
    for (auto* ps : systems) alive += ps->particleCount();
    state.counters["particles"] = static_cast<double>(alive);
}
BENCHMARK(BM_Particles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
