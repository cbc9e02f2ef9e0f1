#pragma once
#include "game/menu/PlanetInMenuBaseClass.h"

// A planet marker on the galaxy map: one level, a child of its sector.
class PlanetInMenu : public PlanetInMenuBaseClass {};
