#pragma once
#include "engine/core/Vec.h"
#include "engine/core/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"
#include "game/boosters/Booster.h"

namespace engine {
class CircleCollider;
class SpriteRenderer;
}  // namespace engine

// A shield on one of the player's moons. The first obstacle it touches
// breaks it (the obstacle is not harmed); the moon then has no collider and
// blinks for the protection time, after which it is solid and opaque again
// and the shield is gone. While intact the moon's own collider is a
// trigger, so the shield, which is larger, meets obstacles first.
//
// The shield carries a body of its own: its contacts are its own, not the
// player's (a collider under the player's body would end the level).
class MoonShield : public Booster {
public:
    // Scene fields, from the template.
    engine::Asset<engine::Template> destructionEffectPrefab;  // may be empty
    engine::Ref<engine::SpriteRenderer> shieldSRen;           // the shield's picture
    engine::Ref<engine::CircleCollider> shieldCol;            // the shield's collider
    float timeOfProtectionAfterDestruction = 3.0f;  // seconds of game time

    void reflect(engine::Reflector& r) override;
    void onTriggerEnter(engine::Collider& other) override;

    bool broken() const { return isBroken; }

protected:
    void start() override;

private:
    engine::Routine end();
    engine::Routine blink();

    engine::Ref<engine::CircleCollider> moonCol;
    engine::Ref<engine::SpriteRenderer> moonSRen;
    engine::Color c;  // the moon sprite's colour when the blinking began
    bool isBroken = false;
};
