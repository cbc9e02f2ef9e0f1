/*
 * Computes a well's pull on the player once per frame and adds it to the player's steering target,
 * not to a body or a velocity. Creation looks up the player, and the late update passes both
 * positions to a free function that holds the pull law and touches no state.
 */
#include "game/flight/AddGravity.h"

#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "game/flight/PlayerMovement.h"

engine::Vec2 gravityPull(engine::Vec2 wellPos, engine::Vec2 playerPos, float radius,
                         bool constantGravity, float gravityForce, float constantOfGravity) {
    const engine::Vec2 v = wellPos - playerPos;
    if (engine::distance(wellPos, playerPos) > radius) return {};
    const engine::Vec2 u = engine::normalize(v);
    if (constantGravity) return u * gravityForce;
    // u is zero when the player sits on the centre, so the division by a
    // zero distance never reaches the result.
    const float d2 = v.sqrMagnitude();
    if (d2 <= 0.0f) return {};
    // With constantOfGravity 8 and a distance of 2, d2 is 4 and the pull is 2 units; at distance 4
    // it falls to 0.5.
    return u * (constantOfGravity / d2);
}

void AddGravity::reflect(engine::Reflector& r) {
    engine::field(r, "radius", radius, engine::required);
    engine::field(r, "constantGravity", constantGravity, engine::required);
    engine::field(r, "gravityForce", gravityForce, engine::required);
    engine::field(r, "constantOfGravity", constantOfGravity, engine::required);
}

void AddGravity::onCreate() {
    pM = world().findObjectOfType<PlayerMovement>();
    player = pM ? &pM->object() : nullptr;
}

void AddGravity::onLateUpdate() {
    if (!player || !pM) return;
    const engine::Vec2 pull =
        gravityPull(transform().position().xy(), player->transform().position().xy(), radius,
                    constantGravity, gravityForce, constantOfGravity);
    pM->gravityInfluence(pull);
}
