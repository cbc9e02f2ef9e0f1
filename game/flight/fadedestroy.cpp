/*
 * Times the overlay's removal separately from the animation's call, so enableMovement has to come
 * within those 2 seconds, while the object still exists.
 */
#include "game/flight/fadedestroy.h"

#include "engine/core/World.h"
#include "game/flight/PlayerMovement.h"
#include "game/screens/InGameCanvas.h"

void fadedestroy::onStart() { world().destroy(object(), 2.0f); }

void fadedestroy::enableMovement() {
    if (InGameCanvas* hud = world().findObjectOfType<InGameCanvas>()) hud->countTime = true;
    if (PlayerMovement* pm = world().findObjectOfType<PlayerMovement>()) pm->isMovementEnabled(true);
}
