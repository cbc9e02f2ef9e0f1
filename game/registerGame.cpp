#include "game/registerGame.h"

#include "game/boosters/registerBoosters.h"
#include "game/flight/registerFlight.h"
#include "game/hazards/registerHazards.h"
#include "game/menu/registerMenu.h"
#include "game/screens/registerScreens.h"
#include "game/shop/registerShop.h"
#include "game/state/registerState.h"

// Each game subsystem registers its own components; this is the list of
// those lists.
void registerGame() {
    registerState();
    registerFlight();
    registerHazards();
    registerBoosters();
    registerScreens();
    registerMenu();
    registerShop();
}
