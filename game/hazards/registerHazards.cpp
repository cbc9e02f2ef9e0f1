#include "game/hazards/registerHazards.h"

#include "engine/scene/Registry.h"
#include "game/hazards/LinearMovement.h"
#include "game/hazards/Moon.h"
#include "game/hazards/SphericalMovement.h"

void registerHazards() {
    auto& reg = engine::ComponentRegistry::instance();
    reg.add<Moon>("Moon");
    reg.add<LinearMovement>("LinearMovement");
    reg.add<SphericalMovement>("SphericalMovement");
}
