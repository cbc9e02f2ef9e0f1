#include "game/hazards/MissilesSpawner.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/flight/PlayerMovement.h"

void MissilesSpawner::reflect(engine::Reflector& r) {
    engine::field(r, "missiles", missiles, engine::required);
    engine::field(r, "spawnPositions", spawnPositions);
    engine::field(r, "constantTime", constantTime);
    engine::field(r, "minTime", minTime);
    engine::field(r, "maxTime", maxTime);
    engine::field(r, "isTimeConst", isTimeConst);
}

void MissilesSpawner::onStart() {
    PlayerMovement* pm = world().findObjectOfType<PlayerMovement>();
    // A level without a player's object has nobody to aim at.
    if (!pm) return;
    player = &pm->object();
    startRoutine(spawnMissiles());
}

engine::Routine MissilesSpawner::spawnMissiles() {
    for (;;) {
        // Once the player's object is destroyed the spawner keeps time but
        // launches nothing.
        if (player) launch();
        const float wait =
            isTimeConst ? constantTime : world().random().range(minTime, maxTime);
        co_await engine::seconds(wait);
    }
}

void MissilesSpawner::launch() {
    if (missiles.empty()) return;
    engine::Random& rnd = world().random();
    const auto& tmpl = missiles[static_cast<std::size_t>(rnd.range(0, static_cast<int>(missiles.size())))];
    engine::Object* from = &object();
    if (!spawnPositions.empty()) {
        const auto& p =
            spawnPositions[static_cast<std::size_t>(rnd.range(0, static_cast<int>(spawnPositions.size())))];
        if (p) from = p.get();
    }
    engine::Object* m = engine::instantiate(tmpl, from->transform().position(), 0.0f);
    if (!m) return;
    const engine::Vec2 v = player->transform().position().xy() - m->transform().position().xy();
    // No quarter-turn offset: the missile sets off sideways and curves in.
    m->transform().setRotation(std::atan2(v.y, v.x) * 57.29578f);
}
