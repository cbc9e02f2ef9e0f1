/*
 * Ties each flight component type to a string name and gives some of them methods that can be
 * called by name. The strings are separate from the C++ identifiers, so renaming a class or method
 * does not change them.
 */
#include "game/flight/registerFlight.h"

#include "engine/scene/Registry.h"
#include "game/flight/AddGravity.h"
#include "game/flight/CameraMovement.h"
#include "game/flight/InputManager.h"
#include "game/flight/ParallaxEffect.h"
#include "game/flight/PlayerMovement.h"
#include "game/flight/Star.h"
#include "game/flight/StarsManager.h"
#include "game/flight/Teleport.h"
#include "game/flight/fadedestroy.h"

void registerFlight() {
    auto& reg = engine::ComponentRegistry::instance();
    // Despite its name, isMovementEnabled is a setter: the fade passes it true to free the player.
    reg.add<PlayerMovement>("PlayerMovement")
        .method("isMovementEnabled", &PlayerMovement::isMovementEnabled)
        .method("endGame", &PlayerMovement::endGame)
        .method("enableMovementAfterSomeTime", &PlayerMovement::enableMovementAfterSomeTime);
    reg.add<fadedestroy>("fadedestroy").method("enableMovement", &fadedestroy::enableMovement);
    reg.add<AddGravity>("AddGravity");
    reg.add<InputManager>("InputManager").method("reset", &InputManager::reset);
    reg.add<CameraMovement>("CameraMovement").method("setBorder", &CameraMovement::setBorder);
    reg.add<ParallaxEffect>("ParallaxEffect");
    // A call by name can come on top of the trigger contact, so thisStarIsCollected ignores a star
    // already pending removal.
    reg.add<Star>("Star").method("thisStarIsCollected", &Star::thisStarIsCollected);
    reg.add<StarsManager>("StarsManager");
    reg.add<Teleport>("Teleport");
}
