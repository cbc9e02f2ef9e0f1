#include "game/boosters/MoonShield.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/SpriteRenderer.h"

void MoonShield::reflect(engine::Reflector& r) {
    engine::field(r, "destructionEffectPrefab", destructionEffectPrefab);
    engine::field(r, "shieldSRen", shieldSRen, engine::required);
    engine::field(r, "shieldCol", shieldCol, engine::required);
    engine::field(r, "timeOfProtectionAfterDestruction", timeOfProtectionAfterDestruction);
}

void MoonShield::start() {
    Booster::start();
    if (!moon) return;
    moonCol = moon->getComponent<engine::CircleCollider>();
    if (moonCol) moonCol->isTrigger = true;
    moonSRen = moon->getComponent<engine::SpriteRenderer>();
    transform().setRotation(moon->transform().rotation());
}

void MoonShield::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("Obstacle")) return;
    // Two obstacles met in the same step: the first broke the shield.
    if (isBroken) return;
    isBroken = true;
    if (destructionEffectPrefab) {
        if (engine::Object* fx =
                engine::instantiate(destructionEffectPrefab, transform().position(), 0.0f))
            world().destroy(*fx, 10.0f);
    }
    if (shieldSRen) shieldSRen->setEnabled(false);
    if (shieldCol) shieldCol->setEnabled(false);
    if (moonCol) moonCol->setEnabled(false);
    startRoutine(end());
}

engine::Routine MoonShield::end() {
    startRoutine(blink());
    co_await engine::seconds(timeOfProtectionAfterDestruction);
    // Ends the blinking (and this routine once it returns).
    stopAllRoutines();
    if (moonSRen) {
        c.a = 1.0f;
        moonSRen->setColor(c);
    }
    if (moonCol) {
        moonCol->isTrigger = false;
        moonCol->setEnabled(true);
    }
    world().destroy(object());
}

// The alpha pulses with |cos| of a phase that steps 0.05 a frame, so its
// period is in frames (about 63), not in seconds; it steps at time scale 0.
engine::Routine MoonShield::blink() {
    float modifier = 1.0f;
    if (moonSRen) c = moonSRen->getColor();
    for (;;) {
        modifier += 0.05f;
        if (moonSRen) {
            engine::Color shown = c;
            shown.a = engine::lerp(0.0f, 1.0f, std::fabs(std::cos(modifier)));
            moonSRen->setColor(shown);
        }
        co_await engine::nextFrame();
    }
}
