#pragma once
// Small headless levels for the boosters: the flight tests' player (frames
// one physics step, 0.02 s, long) with moons that stand still, a boosters
// manager, and the game manager with the explosion sound.
#include <string>

#include "engine/core/World.h"
#include "tests/game/flight/FlightScenes.h"

namespace boosterstest {

inline std::unique_ptr<engine::Game> makeGame() { return flighttest::makeGame(0.02f); }

inline std::string num(float v) { return std::to_string(v); }

// A moon of the shipped template at a local offset, not circling.
inline std::string moon(const std::string& name, engine::Vec2 at) {
    return R"({ "template": "templates/Moon", "name": ")" + name + R"(", "position": [)" + num(at.x) +
           ", " + num(at.y) + "] }";
}

inline const char* manager() {
    return R"(, { "name": "Boosters", "components": [ { "type": "BoostersManager",
        "shieldPrefab": "templates/MoonShield", "rocketPrefab": "templates/RocketAim" } ] },
      { "name": "GameManager", "components": [ { "type": "GameManager",
        "sounds": [ { "name": "Explosion", "audioClip": "audio/explosion" } ],
        "skins": [ { "image": "art/player/skin_0", "particleEffect": "templates/PlanetExplosion" } ] } ] })";
}

}  // namespace boosterstest
