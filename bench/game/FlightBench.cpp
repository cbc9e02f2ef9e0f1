// A level's frame as the flight code costs it: the player with two circling
// moons steered by a drag, 30 gravity wells, 60 path movers (30 linear, 30
// circling), the following camera with its walls and a parallax layer, and
// one physics step per frame. Nothing is drawn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/registerPhysics.h"
#include "engine/render/registerRender.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/flight/PlayerMovement.h"
#include "game/flight/registerFlight.h"
#include "game/hazards/registerHazards.h"

namespace {

std::string num(float v) { return std::to_string(v); }

std::string levelJson(int wells, int movers) {
    std::string o = R"({ "format": 1, "objects": [
      { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
        "components": [
          { "type": "Camera", "orthographicSize": 5.4 },
          { "type": "Rigidbody", "bodyType": "Kinematic" },
          { "type": "BoxCollider", "size": [18, 9.8], "isTrigger": true },
          { "type": "CameraMovement", "target": "Player", "controlPoint1": "Main Camera/Low",
            "controlPoint2": "Main Camera/High", "xLeftBorder": -0.8, "xRightBorder": 200,
            "smoothTime": 0.35, "borders": ["Main Camera/L", "Main Camera/R", "Main Camera/T", "Main Camera/B"] } ],
        "children": [
          { "name": "Low", "position": [-3, -6, 0] }, { "name": "High", "position": [1.5, 6, 0] },
          { "name": "L", "position": [-9.85, 0, 10], "components": [ { "type": "BoxCollider", "size": [0.5, 12] } ] },
          { "name": "R", "position": [9.85, 0, 10], "components": [ { "type": "BoxCollider", "size": [0.5, 12] } ] },
          { "name": "T", "position": [0, 5.65, 10], "components": [ { "type": "BoxCollider", "size": [20, 0.5] } ] },
          { "name": "B", "position": [0, -5.65, 10], "components": [ { "type": "BoxCollider", "size": [20, 0.5] } ] } ] },
      { "name": "Player", "tag": "Player", "position": [-6, 0],
        "components": [
          { "type": "Rigidbody", "bodyType": "Dynamic", "gravityScale": 0, "freezeRotation": true },
          { "type": "CircleCollider", "radius": 0.3 },
          { "type": "PlayerMovement", "rb": "Player", "inputMan": "Input",
            "gameOverCanvas": "Over", "levelCompletedCanvas": "Done" } ],
        "children": [
          { "name": "Moon 1", "tag": "Moon", "position": [0.9, 0],
            "components": [ { "type": "CircleCollider", "radius": 0.12 },
              { "type": "SphericalMovement", "center": "Player", "rotationSpeedInRadians": 2.5 } ] },
          { "name": "Moon 2", "tag": "Moon", "position": [-0.8, 0.3],
            "components": [ { "type": "CircleCollider", "radius": 0.12 },
              { "type": "SphericalMovement", "center": "Player", "rotationSpeedInRadians": 1.8 } ] } ] },
      { "name": "Input", "components": [ { "type": "InputManager" } ] },
      { "name": "Layer", "position": [0, 0, 20] },
      { "name": "Parallax", "components": [ { "type": "ParallaxEffect", "backgrounds": ["Layer"] } ] })";
    // Wells in pairs above and below the player's lane, far enough not to be
    // hit; a third of the pairs reach the lane, where each pair's pulls
    // cancel across it, so the player lives on.
    for (int i = 0; i < wells; ++i) {
        const int pair = i / 2;
        const float x = -4.0f + 3.0f * static_cast<float>(pair);
        const float y = (i % 2) ? 4.6f : -4.6f;
        o += R"(, { "name": "Well )" + std::to_string(i) + R"(", "tag": "Obstacle", "position": [)" +
             num(x) + ", " + num(y) + R"(], "components": [ { "type": "CircleCollider", "radius": 0.5 },
             { "type": "AddGravity", "radius": )" + num(pair % 3 == 0 ? 5.0f : 2.0f) +
             R"(, "constantGravity": )" + ((pair % 2) ? "true" : "false") +
             R"(, "gravityForce": 0.002, "constantOfGravity": 0.01 } ] })";
    }
    for (int i = 0; i < movers; ++i) {
        const float x = 2.0f + 2.5f * static_cast<float>(i);
        const std::string n = std::to_string(i);
        if (i % 2 == 0) {
            o += R"(, { "name": "A)" + n + R"(", "position": [)" + num(x) + R"(, 3.2] }, { "name": "B)" + n +
                 R"(", "position": [)" + num(x) + R"(, 2.0] }, { "name": "Mover )" + n +
                 R"(", "tag": "Obstacle", "position": [)" + num(x) + R"(, 2.5], "components": [
                   { "type": "CircleCollider", "radius": 0.3 },
                   { "type": "LinearMovement", "pos1": "A)" + n + R"(", "pos2": "B)" + n +
                 R"(", "speed": 0.8 } ] })";
        } else {
            o += R"(, { "name": "C)" + n + R"(", "position": [)" + num(x) + R"(, -2.6] }, { "name": "Mover )" +
                 n + R"(", "tag": "Obstacle", "position": [)" + num(x + 0.8f) + R"(, -2.6], "components": [
                   { "type": "CircleCollider", "radius": 0.3 },
                   { "type": "SphericalMovement", "center": "C)" + n + R"(", "rotationSpeedInRadians": 1.2 } ] })";
        }
    }
    o += R"(, { "name": "Over", "active": false }, { "name": "Done", "active": false } ] })";
    return o;
}

void BM_LevelFrame(benchmark::State& state) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        engine::registerTemplateAssets();
        engine::registerRender();
        engine::registerPhysics();
        registerFlight();
        registerHazards();
    }
    engine::Assets::instance().clearRoots();
    engine::Assets::instance().addRoot(MOONWAKE_CONTENT_DIR);
    engine::SceneManager scenes;
    const int index = scenes.addSceneText("Bench", levelJson(30, 60));
    engine::World world;
    world.setSceneSource(&scenes);
    engine::Input& input = world.addSystem<engine::Input>();
    engine::Input::setCurrent(&input);
    std::string err;
    if (!world.loadSceneNow(index, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    const float dt = world.time().fixedDeltaTime;  // one physics step a frame
    world.frame(dt);
    // A finger that keeps drawing a slow circle, so the player keeps moving
    // and the input code runs its drag step every frame.
    engine::PointerEvent down;
    down.kind = engine::PointerEvent::Kind::Down;
    down.position = {960, 540};
    input.pushPointer(down);
    long long n = 0;
    int restarts = 0;
    for (auto _ : state) {
        // The wells' pulls add up over thousands of frames and the player
        // eventually drifts into one; start the level again, off the clock.
        if (!world.findObjectOfType<PlayerMovement>()) {
            state.PauseTiming();
            world.loadSceneNow(index, &err);
            world.frame(dt);
            input.pushPointer(down);
            ++restarts;
            state.ResumeTiming();
        }
        engine::PointerEvent move;
        move.kind = engine::PointerEvent::Kind::Move;
        const float a = static_cast<float>(n++) * 0.05f;
        move.position = {960.0f + 60.0f * std::cos(a), 540.0f + 60.0f * std::sin(a)};
        input.pushPointer(move);
        world.frame(dt);
    }
    state.counters["restarts"] = restarts;
    engine::Input::setCurrent(nullptr);
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
