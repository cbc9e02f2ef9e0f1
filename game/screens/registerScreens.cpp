#include "game/screens/registerScreens.h"

#include "engine/scene/Registry.h"
#include "engine/scene/Settings.h"
#include "game/screens/FadeIn.h"
#include "game/screens/InGameCanvas.h"
#include "game/screens/LevelCompletedManager.h"
#include "game/screens/SceneLoadingManager.h"

void registerScreens() {
    // The advertising placements and the store page the screens use; see
    // content/settings.json.
    auto& settings = engine::settings();
    settings.declare("adverts.placements.skipLevel", engine::Settings::Kind::Text);
    settings.declare("adverts.placements.afterLevel", engine::Settings::Kind::Text);
    settings.declare("store.packageId", engine::Settings::Kind::Text);

    auto& reg = engine::ComponentRegistry::instance();
    reg.add<SceneLoadingManager>("SceneLoadingManager")
        .method("loadScene", &SceneLoadingManager::loadScene)
        .method("LoadScene", &SceneLoadingManager::LoadScene);
    reg.add<FadeIn>("FadeIn").method("loadLevel", &FadeIn::loadLevel);
    reg.add<LevelCompletedManager>("LevelCompletedManager");
    reg.add<InGameCanvas>("InGameCanvas");
}
