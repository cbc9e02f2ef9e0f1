#pragma once
// A storm of hazards, built twice: through the engine (scene objects copied
// from templates, stepped by World::frame, contact events delivered to
// components) and on Box2D directly (kinematic bodies with sensor fixtures
// and a contact listener, as a game programmer would write it).
//
// 20 launchers in a 5 x 4 grid each fire a ring of 12 fireballs every 0.5 s
// (3 units/s, 5 s of life); 5 spawners round the field each send out a
// homing missile every second (4 units/s, 10 s of life). A dynamic player
// weaves through the field and counts the hazards it meets. 60 s of game
// time at 60 steps a second: 28,800 fireballs and 300 missiles, about 2,450
// alive at once.

#include <functional>

namespace engine {
class World;
}

namespace storm {

constexpr int kSteps = 3600;  // 60 s
constexpr float kDt = 1.0f / 60.0f;

struct Result {
    long long spawned = 0;
    int peakLive = 0;
    long long playerEvents = 0;  // trigger begins and ends the player heard
    int bodiesAtEnd = 0;         // solver bodies left in the world
};

Result runEngine(int steps = kSteps);
// The same through a world the caller runs (the game's headless runner):
// builds the storm into `w`, then calls `frame` once per step.
Result runEngineIn(engine::World& w, int steps, const std::function<void()>& frame);
Result runDirect(int steps = kSteps);

}  // namespace storm
