/*
 * Adds seven component types to the engine's single shared registry, each under a string equal to
 * its class name. The calls build no components; they only pair a type with its name.
 */
#include "game/hazards/registerHazards.h"

#include "engine/scene/Registry.h"
#include "game/hazards/Fireball.h"
#include "game/hazards/LinearMovement.h"
#include "game/hazards/Missile.h"
#include "game/hazards/MissilesSpawner.h"
#include "game/hazards/Moon.h"
#include "game/hazards/ShootFireballs.h"
#include "game/hazards/SphericalMovement.h"

void registerHazards() {
    auto& reg = engine::ComponentRegistry::instance();
    reg.add<Moon>("Moon");
    reg.add<LinearMovement>("LinearMovement");
    reg.add<SphericalMovement>("SphericalMovement");
    reg.add<ShootFireballs>("ShootFireballs");
    reg.add<Fireball>("Fireball");
    reg.add<MissilesSpawner>("MissilesSpawner");
    reg.add<Missile>("Missile");
}
