#include "game/state/registerState.h"

#include "engine/scene/Registry.h"
#include "engine/scene/Settings.h"
#include "game/state/GameManager.h"

void registerState() {
    // FileNames::googlePlayID.
    engine::settings().declare("adverts.gameId", engine::Settings::Kind::Text);
    // The operations a scene's buttons or animation events may call.
    engine::ComponentRegistry::instance()
        .add<GameManager>("GameManager")
        .method("saveStars", &GameManager::saveStars)
        .method("saveLevelCompletion", &GameManager::saveLevelCompletion)
        .method("resetVariables", &GameManager::resetVariables)
        .method("addStarToSave", &GameManager::addStarToSave)
        .method("checkIsGameCompleted", &GameManager::checkIsGameCompleted);
}
