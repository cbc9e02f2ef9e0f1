/*
 * Enters the menu's component types in the engine's registry under string names, together with the
 * methods that can be called by name.
 */
#include "game/menu/registerMenu.h"

#include "engine/scene/Registry.h"
#include "game/menu/CameraSwipeMovement.h"
#include "game/menu/Menu.h"
#include "game/menu/NumberOfStarsInMenu.h"
#include "game/menu/PlanetInMenu.h"
#include "game/menu/SectorManager.h"
#include "game/menu/planetsInMenuManager.h"

void registerMenu() {
    // The operations the menu's buttons and animation events may call.
    auto& reg = engine::ComponentRegistry::instance();
    // The strings are the keys for lookups by name, so renaming a C++ method leaves callers
    // working only while its string stays the same.
    reg.add<Menu>("Menu")
        .method("playGame", &Menu::playGame)
        .method("goBack", &Menu::goBack)
        .method("setDailyRewardPanelActive", &Menu::setDailyRewardPanelActive)
        .method("setLevelToLoadIndex", &Menu::setLevelToLoadIndex);
    reg.add<CameraSwipeMovement>("CameraSwipeMovement");
    reg.add<SectorManager>("SectorManager");
    reg.add<PlanetInMenu>("PlanetInMenu");
    reg.add<NumberOfStarsInMenu>("NumberOfStarsInMenu")
        .method("resetAnim", &NumberOfStarsInMenu::resetAnim);
    // Its ending starts from onStart, so it lists no method.
    reg.add<planetsInMenuManager>("planetsInMenuManager");
}
