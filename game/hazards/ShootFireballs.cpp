#include "game/hazards/ShootFireballs.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/hazards/Fireball.h"

void ShootFireballs::reflect(engine::Reflector& rf) {
    engine::field(rf, "fireballPrefab", fireballPrefab, engine::required);
    engine::field(rf, "timeBetweenShots", timeBetweenShots, engine::required);
    // Each shot copies n fireballs at once; a ring of a few dozen is already dense.
    engine::field(rf, "n", n, engine::required.within(-360, 360));
}

void ShootFireballs::onCreate() { startRoutine(shoot()); }

engine::Routine ShootFireballs::shoot() {
    for (;;) {
        spawnFireballs();
        // Game time: a stopped clock (pause, time scale 0) fires nothing.
        co_await engine::seconds(timeBetweenShots);
    }
}

engine::Vec2 volleyDirection(int i, int n, float ringRadius) {
    // The aiming point on the ring, taken back to a unit direction: the
    // float 2 pi and the float trigonometry keep the angles the level
    // designers saw.
    const float a = 6.2831855f / static_cast<float>(n);
    const float theta = a * static_cast<float>(i);
    const engine::Vec2 aim{ringRadius * std::cos(theta), ringRadius * std::sin(theta)};
    return engine::normalize(aim);
}

void ShootFireballs::spawnFireballs() {
    if (n <= 0 || !fireballPrefab) return;
    const engine::Vec3 at = transform().position();
    for (int i = 1; i <= n; ++i) {
        engine::Object* copy = engine::instantiate(fireballPrefab, at, 0.0f);
        if (!copy) return;
        if (Fireball* f = copy->getComponent<Fireball>()) f->direction = volleyDirection(i, n, r);
    }
}
