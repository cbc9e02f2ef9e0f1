/*
 * Decides at scene 0 between going on to the menu and waiting for the player. onCreate reads
 * whether the game has been started, sets up the resume button and the volume, and asks for the
 * menu; onStart repeats a request that was not accepted.
 */
#include "game/screens/Intro_ResumeManager.h"

#include "engine/core/World.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "game/screens/SceneLoadingManager.h"
#include "game/state/FileNames.h"
#include "game/state/Scenes.h"
#include "game/state/SettingsManager.h"

void Intro_ResumeManager::reflect(engine::Reflector& r) {
    engine::field(r, "introPlayer", introPlayer, engine::required);
    engine::field(r, "resumeButton", resumeButton, engine::required);
    engine::field(r, "audioMixer", audioMixer);
    engine::field(r, "doNotAutoResume", doNotAutoResume);
}

void Intro_ResumeManager::onCreate() {
    engine::Store& s = engine::store();
    const bool started = s.getInt(FileNames::gameHasBeenStarted) == 1;
    if (resumeButton) resumeButton->object().setActive(started);
    // The menu creates the calendar and keeps it across loads; coming back
    // here ends it, so the next menu visit makes a fresh one.
    if (engine::Object* calendar = world().find("Daily Rewards Landscape")) world().destroy(*calendar);
    applyVolume(audioMixer.get(), storedVolume());
    // A false result is remembered for onStart, which asks once more. With doNotAutoResume set,
    // the scene waits for the button.
    if (started && !doNotAutoResume) resumeWhenStarted = !requestScene(kMenuScene);
}

void Intro_ResumeManager::onStart() {
    if (resumeWhenStarted) resume();
    resumeWhenStarted = false;
}

void Intro_ResumeManager::resume() { requestScene(kMenuScene); }

void Intro_ResumeManager::startNewGame() {
    // Erased before the intro is enabled, because the menu that follows it reads its progress from
    // the store.
    FileNames::eraseForNewGame();
    if (introPlayer) introPlayer->setActive(true);
}
