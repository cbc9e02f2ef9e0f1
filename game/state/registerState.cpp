#include "game/state/registerState.h"

#include "engine/scene/Registry.h"
#include "game/state/GameManager.h"

void registerState() {
    // The operations a scene's buttons or animation events may call.
    engine::ComponentRegistry::instance()
        .add<GameManager>("GameManager")
        .method("saveStars", &GameManager::saveStars)
        .method("saveLevelCompletion", &GameManager::saveLevelCompletion)
        .method("resetVariables", &GameManager::resetVariables)
        .method("addStarToSave", &GameManager::addStarToSave)
        .method("checkIsGameCompleted", &GameManager::checkIsGameCompleted);
}
