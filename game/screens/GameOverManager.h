#pragma once
#include "engine/core/Component.h"

// The game-over screen, enabled by the player's object when an obstacle
// destroys it: stops the level timer and restarts the level by itself
// `timeToShowPanel` seconds of game time later (plus the scene change).
class GameOverManager : public engine::Component {
public:
    float timeToShowPanel = 2.0f;  // seconds

    void reflect(engine::Reflector& r) override;
    void onEnable() override;

    void retry();  // the scene that is running, again
    void menu();   // scene 0, which resumes into the menu

private:
    engine::Routine showPanel();
};
