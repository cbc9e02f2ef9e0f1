#include "game/state/registerState.h"

#include "engine/scene/Registry.h"
#include "engine/scene/Settings.h"
#include "game/state/GameManager.h"
#include "game/state/SettingsManager.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

void registerState() {
    // FileNames::googlePlayID.
    engine::settings().declare("adverts.gameId", engine::Settings::Kind::Text);
    // The settings panel's privacy-policy link: an address the system's
    // browser is given, or a page shipped beside the settings file, so one
    // it would refuse, or a page that is not there, is an error at start,
    // not a button that silently does nothing.
    engine::settings().declare("adverts.privacyPolicy", engine::Settings::Kind::Text);
    engine::settings().declareSection(
        "adverts.privacyPolicy",
        [](const nlohmann::json* url, const std::string& file, std::vector<std::string>& problems) {
            if (!url || !url->is_string()) return;  // the declaration above reports it
            std::string why;
            if (!privacyPolicyAddress(url->get<std::string>(), file, &why))
                problems.push_back(file + ": error: \"adverts.privacyPolicy\": " + why);
        },
        [](const nlohmann::json*) {});
    // The operations a scene's buttons or animation events may call.
    engine::ComponentRegistry::instance()
        .add<GameManager>("GameManager")
        .method("saveStars", &GameManager::saveStars)
        .method("saveLevelCompletion", &GameManager::saveLevelCompletion)
        .method("resetVariables", &GameManager::resetVariables)
        .method("addStarToSave", &GameManager::addStarToSave)
        .method("checkIsGameCompleted", &GameManager::checkIsGameCompleted);
    // The slider's handler is the one-argument setVolume; the other is
    // called from code.
    engine::ComponentRegistry::instance()
        .add<SettingsManager>("SettingsManager")
        .method("setVolume", static_cast<void (SettingsManager::*)(float)>(&SettingsManager::setVolume))
        .method("resetProgress", &SettingsManager::resetProgress)
        .method("newGamePlus", &SettingsManager::newGamePlus)
        .method("completeAll", &SettingsManager::completeAll)
        .method("unlockAllPlanets", &SettingsManager::unlockAllPlanets)
        .method("closeCongratulationPanel", &SettingsManager::closeCongratulationPanel)
        .method("privacyPolicy", &SettingsManager::privacyPolicy);
}
