#pragma once
// A storm of hazards, built twice: through the engine with the game's own
// hazards (ShootFireballs, Fireball, MissilesSpawner, Missile and the shipped
// templates, sprites and particles included, stepped by World::frame) and on
// Box2D directly as a game programmer would write the same behaviour
// (kinematic bodies with sensor fixtures and a contact listener, fireballs
// placed each step as the game moves them, missiles turned by the same law).
//
// 20 launchers in a 5 x 4 grid each fire a ring of 12 fireballs every 0.5 s
// (4 units/s, 5 s of life); 5 spawners round the field each send out a
// homing missile every second (3.2 units/s, 10 s of life, blown up on
// reaching the player). A dynamic player weaves through the field and
// counts the hazards it meets. 60 s of game time at 60 steps a second:
// 28,800 fireballs and 300 missiles, about 2,450 alive at once.

#include <functional>

namespace engine {
class World;
}

namespace storm {

constexpr int kSteps = 3600;  // 60 s
constexpr float kDt = 1.0f / 60.0f;

struct Result {
    long long spawned = 0;  // -1: not counted (the engine's version)
    int peakLive = 0;
    long long playerEvents = 0;  // trigger begins and ends the player heard
    int bodiesAtEnd = 0;         // solver bodies left in the world
};

Result runEngine(int steps = kSteps);
// The same through a world the caller runs (the game's headless runner):
// builds the storm into `w`, then calls `frame` once per step.
Result runEngineIn(engine::World& w, int steps, const std::function<void()>& frame);
// `sleeping`: the fireballs made asleep and the player kept awake, as the
// engine does; otherwise with sleeping turned off, as most would write it.
Result runDirect(int steps = kSteps, bool sleeping = false);

}  // namespace storm
