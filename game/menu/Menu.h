#pragma once
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Reflect.h"

namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

// The galaxy menu's controller: holds the level chosen on the map, starts it
// through the scene loader, leads back to the intro, opens the daily-reward
// window and keeps the EP and completed-planet texts current. Its object
// also carries the animator whose trigger "showPlaybutton" the planet
// markers set when tapped.
class Menu : public engine::Component {
public:
    engine::Ref<engine::Button> playButton;  // interactable while a level that exists is chosen
    engine::Ref<engine::Text> epText;        // shows the EP balance
    engine::Ref<engine::Text> completedPlanetsText;  // "COMPLETED PLANETS: " n/total
    engine::Ref<engine::Text> keyHint;  // Q / E's hint (the shoulders' with a pad), shown while keys lead
    engine::Asset<engine::AudioMixer> am;            // the game's mixer; read by nothing yet
    engine::Ref<engine::Object> newGamePanel;        // read by nothing yet

    static engine::Ref<Menu> instance;  // the menu scene's controller; set on creation

    void reflect(engine::Reflector& r) override;
    void onCreate() override;
    void onEnable() override;   // presses on the UI stop reaching the planets
    void onDisable() override;  // and reach colliders again once the menu is gone
    void onUpdate() override;   // texts, the daily-reward panel, Q and E, every frame
    // A menu started on its own (`moonwake --scene 1`) has no game manager to
    // choose the planet it opens on; the menu chooses the same one itself.
    void onSceneLoaded(int sceneIndex) override;

    // Written by a tapped planet marker and by the sectors' preselection
    // when the menu opens. Play stays off for -1 (every planet completed,
    // none preselected) and for a level whose scene is not in the build yet,
    // so play never asks the loader for a scene that does not exist.
    void setLevelToLoadIndex(int index);
    int levelToLoad() const { return levelToLoadIndex; }

    // Starts the chosen level one frame from now and hides the tutorial.
    void playGame();
    void goBack();  // the intro and resume screen, at once
    void setDailyRewardPanelActive();

    // Whether `levelIndex` is a level scene (2 and up) of the build's scene
    // list, so the menu can start it.
    static bool isLevelInBuild(int levelIndex);

private:
    engine::Routine LoadScene(int index);
    void revealPlayForKeys();
    void chooseNeighbour(int step);
    void showCompletedPlanets(int completed, int planets);
    void showKeyHint();
    bool mapCovered();  // a panel (the shop, the settings, the daily rewards) is over the map

    engine::Ref<engine::Object> dailyRewardPanel;  // first child of "Daily Rewards Landscape"
    int levelToLoadIndex = 0;  // 0 until chosen; -1 when the level model preselects none
    // Started on its own: the completed planets and the planets, counted
    // from the store as the menu loaded (a manager keeps its own).
    int completedOnItsOwn = 0;
    int planetsOnItsOwn = 0;
    bool playRevealed = false;  // PLAY has been shown to a player on the keys
};
