/*
 * Makes the screens known to the engine by name, so that scene data can create them and bind
 * buttons and animation events to their methods. It first declares the text settings the screens
 * read, then adds each component type with its callable operations.
 */
#include "game/screens/registerScreens.h"

#include "engine/scene/Registry.h"
#include "engine/scene/Settings.h"
#include "game/screens/FadeIn.h"
#include "game/screens/GameOverManager.h"
#include "game/screens/InGameCanvas.h"
#include "game/screens/IntroPlayer.h"
#include "game/screens/Intro_ResumeManager.h"
#include "game/screens/LevelCompletedManager.h"
#include "game/screens/PauseManager.h"
#include "game/screens/SceneLoadingManager.h"

void registerScreens() {
    // The advertising placements and the store page the screens use; see
    // content/settings.json.
    auto& settings = engine::settings();
    // The keys must be spelled exactly as where they are read: LevelCompletedManager takes
    // afterLevel in onCreate and store.packageId in rateUs.
    settings.declare("adverts.placements.skipLevel", engine::Settings::Kind::Text);
    settings.declare("adverts.placements.afterLevel", engine::Settings::Kind::Text);
    settings.declare("store.packageId", engine::Settings::Kind::Text);

    // The operations the screens' buttons and animation events may call.
    auto& reg = engine::ComponentRegistry::instance();
    // The two names differ only in the case of one letter. loadScene takes an index and goes
    // through the cover; LoadScene takes none and loads the stored index at once.
    reg.add<SceneLoadingManager>("SceneLoadingManager")
        .method("loadScene", &SceneLoadingManager::loadScene)
        .method("LoadScene", &SceneLoadingManager::LoadScene);
    reg.add<FadeIn>("FadeIn").method("loadLevel", &FadeIn::loadLevel);
    reg.add<InGameCanvas>("InGameCanvas")
        .method("activateShield", &InGameCanvas::activateShield)
        .method("activateRocket", &InGameCanvas::activateRocket)
        .method("setTimeScale", &InGameCanvas::setTimeScale)
        .method("watchAd", &InGameCanvas::watchAd)
        .method("showAdBanner", &InGameCanvas::showAdBanner)
        .method("closeAdBanner", &InGameCanvas::closeAdBanner);
    // The strings are what a binding refers to, so renaming a C++ method is harmless here while
    // changing its string breaks the bindings that use it.
    reg.add<LevelCompletedManager>("LevelCompletedManager")
        .method("loadNextLevel", &LevelCompletedManager::loadNextLevel)
        .method("retry", &LevelCompletedManager::retry)
        .method("menu", &LevelCompletedManager::menu)
        .method("tryOutNewSkins", &LevelCompletedManager::tryOutNewSkins)
        .method("rateUs", &LevelCompletedManager::rateUs)
        .method("showAdd", &LevelCompletedManager::showAdd);
    reg.add<GameOverManager>("GameOverManager")
        .method("retry", &GameOverManager::retry)
        .method("menu", &GameOverManager::menu);
    reg.add<PauseManager>("PauseManager")
        .method("loadMenu", &PauseManager::loadMenu)
        .method("retry", &PauseManager::retry);
    reg.add<Intro_ResumeManager>("Intro_ResumeManager")
        .method("resume", &Intro_ResumeManager::resume)
        .method("startNewGame", &Intro_ResumeManager::startNewGame);
    reg.add<IntroPlayer>("IntroPlayer").method("skip", &IntroPlayer::skip);
}
