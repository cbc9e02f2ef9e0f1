#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "game/menu/PlanetInMenuBaseClass.h"

class GameManager;
class Menu;
namespace engine {
class Object;
}

// A planet marker on the galaxy map: one level, a child of its sector, with a
// collider to be tapped. A tap selects the level (the menu's play button then
// starts it) and shows its stars; a second tap within half a second starts
// it. A marker whose level is not in the build yet shows `lockedLook` and
// ignores taps.
class PlanetInMenu : public PlanetInMenuBaseClass {
public:
    engine::Ref<engine::Object> lockedLook;  // shown while the level's scene is not in the build

    // A second tap sooner than this after the first starts the level.
    static constexpr double doubleTapSeconds = 0.5;

    void reflect(engine::Reflector& r) override;
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onEnable() override;
    void onPressed() override;
    // What a tap does besides counting towards a double tap: selects the
    // level, reveals PLAY and shows the planet's stars. Keys and pads choose
    // planets with it too.
    void choose();

    bool playable() const;

protected:
    bool showsOpenCircle() const override;

private:
    engine::Ref<GameManager> gameManager;
    engine::Ref<Menu> menu;
    std::string name = "planet";
    double previousTime = 0.0;  // game clock of the last first tap, seconds
    bool clicked = false;       // a first tap waits for a second one
};
