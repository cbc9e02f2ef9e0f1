#include "game/screens/PauseManager.h"

#include <string>

#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Text.h"
#include "game/screens/SceneLoadingManager.h"
#include "game/state/GameManager.h"

void PauseManager::reflect(engine::Reflector& r) {
    engine::field(r, "currentLevelText", currentLevelText);
}

void PauseManager::onEnable() {
    world().time().timeScale = 0.0f;
    if (currentLevelText) currentLevelText->setText("LEVEL: " + std::to_string(GameManager::levelNumber(world())));
}

void PauseManager::onDisable() { world().time().timeScale = 1.0f; }

void PauseManager::loadMenu(int index) { requestScene(index); }

void PauseManager::retry() {
    // Without a game manager (a level started on its own) the level that is
    // running is the one to restart.
    requestScene(GameManager::levelPlayed(world()));
}

bool PauseManager::openIn(engine::World& world) {
    PauseManager* pm = world.findObjectOfType<PauseManager>(true);
    if (!pm || pm->destroyPending()) return false;
    if (!pm->object().activeSelf()) pm->object().setActive(true);
    return true;
}
