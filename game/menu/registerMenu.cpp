#include "game/menu/registerMenu.h"

#include "engine/scene/Registry.h"
#include "game/menu/PlanetInMenu.h"
#include "game/menu/PlanetInMenuBaseClass.h"
#include "game/menu/SectorManager.h"
#include "game/menu/SectorManagerBaseClass.h"

void registerMenu() {
    auto& reg = engine::ComponentRegistry::instance();
    reg.add<SectorManager>("SectorManager");
    reg.add<PlanetInMenu>("PlanetInMenu");
}
