#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
class World;
}  // namespace engine

// The pause screen: while its object is active, game time (and with it the
// physics, the timer and every wait) stands still. Its buttons restart the
// level or leave for another scene; a transition asked for here goes on
// once the screen is closed and time runs again, so the scene's buttons
// close it after asking.
class PauseManager : public engine::Component {
public:
    engine::Ref<engine::Text> currentLevelText;  // "LEVEL: " and the level number

    void reflect(engine::Reflector& r) override;
    void onEnable() override;   // time scale 0 (unless the scene is being left), the level text
    void onDisable() override;  // time scale 1

    void loadMenu(int index);  // any scene; the button gives the index
    void retry();              // the level the game manager records

    // Opens the scene's pause screen, active or not, when it is closed: the
    // level's answer to the app losing the player. False without one.
    static bool openIn(engine::World& world);
};
