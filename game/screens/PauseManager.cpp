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
    // A pause that comes once the scene is being left (the app losing the
    // player under the loader's cover, a key pressed as the change starts)
    // leaves time running: the change waits on the game clock, under a
    // cover that hides this screen and takes every press, so stopping time
    // would hold the game there for good. The next scene opens its own
    // pause screen if the app is still away when it starts.
    if (!SceneLoadingManager::sceneIsBeingLeft(world())) world().time().timeScale = 0.0f;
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
