/*
 * Loads the scene index held as pending by the first active SceneLoadingManager; without one,
 * nothing happens.
 */
#include "game/screens/FadeIn.h"

#include "engine/core/World.h"
#include "game/screens/SceneLoadingManager.h"

void FadeIn::loadLevel() {
    for (SceneLoadingManager* m : world().findObjectsOfType<SceneLoadingManager>()) {
        if (!m->isActiveAndEnabled()) continue;
        world().loadScene(m->pendingIndex());
        return;
    }
}
