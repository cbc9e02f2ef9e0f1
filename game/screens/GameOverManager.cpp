/*
 * Turns the enabling of the game-over screen into a delayed restart: onEnable starts showPanel(),
 * which waits and then calls retry().
 */
#include "game/screens/GameOverManager.h"

#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "game/screens/InGameCanvas.h"
#include "game/screens/SceneLoadingManager.h"
#include "game/state/Scenes.h"

void GameOverManager::reflect(engine::Reflector& r) {
    engine::field(r, "timeToShowPanel", timeToShowPanel);
}

void GameOverManager::onEnable() {
    // Freezes the time that levelCompletionTime() returns.
    if (InGameCanvas* hud = InGameCanvas::firstActive()) hud->countTime = false;
    startRoutine(showPanel());
}

engine::Routine GameOverManager::showPanel() {
    co_await engine::seconds(timeToShowPanel);
    // No panel is shown here; the wait ends in the restart.
    retry();
}

void GameOverManager::retry() { requestScene(world().sceneIndex()); }

void GameOverManager::menu() { requestScene(kIntroScene); }
