#include "game/registerGame.h"

#include "game/flight/registerFlight.h"
#include "game/hazards/registerHazards.h"

// Each game subsystem registers its own components; this is the list of
// those lists.
void registerGame() {
    registerFlight();
    registerHazards();
}
