#pragma once
#include "engine/core/Component.h"
#include "engine/core/Vec.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

// A fireball launcher: from the moment it is created it fires a ring of `n`
// fireballs every `timeBetweenShots` seconds of game time, the first ring at
// once. The fireballs fly outward, evenly spaced, the last one along +x.
class ShootFireballs : public engine::Component {
public:
    // Scene fields, required: the template's root carries a Fireball.
    engine::Asset<engine::Template> fireballPrefab;  // copied for each fireball of a ring
    float timeBetweenShots = 0.0f;  // seconds of game time between volleys
    int n = 0;                      // fireballs per volley; none when <= 0

    void reflect(engine::Reflector& rf) override;
    void onCreate() override;  // starts the volleys

private:
    engine::Routine shoot();
    void spawnFireballs();

    float r = 1.0f;  // radius of the ring of aiming points, world units
};

// The direction of the i-th fireball (1..n) of a volley of n: i turns of
// 360/n degrees counter-clockwise from +x, so the n-th flies along +x.
engine::Vec2 volleyDirection(int i, int n, float ringRadius = 1.0f);
