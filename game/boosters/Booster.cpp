#include "game/boosters/Booster.h"

#include "engine/core/World.h"
#include "game/flight/PlayerMovement.h"

void Booster::start() {
    playerMovement = world().findObjectOfType<PlayerMovement>();
    // A shield's object has children and hangs under its moon; the test is
    // on the children, as the shield's template is built that way.
    if (object().childCount() > 0 && object().parent()) moon = object().parent();
}
