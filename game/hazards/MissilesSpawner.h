#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

// Launches homing missiles at the player's object from its first frame on,
// at fixed or random intervals of game time, from a random launch point.
// A missile leaves turned a quarter turn off the line to the player (it
// flies along its local up axis) and curves in under its own homing law.
class MissilesSpawner : public engine::Component {
public:
    // Scene fields. `missiles` must not be empty; each root carries a Missile
    // and a Rigidbody.
    std::vector<engine::Asset<engine::Template>> missiles;    // one is drawn for each launch
    std::vector<engine::Ref<engine::Object>> spawnPositions;  // empty: the spawner itself
    float constantTime = 0.0f;       // seconds, when isTimeConst
    float minTime = 0.0f;            // otherwise a fresh draw from [minTime, maxTime]
    float maxTime = 0.0f;            // seconds, the longest random interval
    bool isTimeConst = false;        // true: every interval is constantTime

    void reflect(engine::Reflector& r) override;
    void onStart() override;  // finds the player, starts launching

private:
    engine::Routine spawnMissiles();
    void launch();

    engine::Ref<engine::Object> player;
};
