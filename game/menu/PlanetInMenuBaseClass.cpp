#include "game/menu/PlanetInMenuBaseClass.h"

#include "engine/scene/Reflect.h"

int PlanetInMenuBaseClass::currentIndex = 0;

void PlanetInMenuBaseClass::reflect(engine::Reflector& r) {
    engine::field(r, "levelIndex", levelIndex, engine::required);
}
