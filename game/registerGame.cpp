#include "game/registerGame.h"

// Each game subsystem registers its own components; this is the list of
// those lists.
void registerGame() {}
