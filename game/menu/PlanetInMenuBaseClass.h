#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class NumberOfStarsInMenu;
namespace engine {
class Object;
}

// Shared behaviour of the galaxy map's planet markers: each marker makes its
// own copies of the scene's three circles when it is enabled (a base circle
// always shown, a blue one while its level is not completed, a green one
// while it is the selected planet) and, once tapped, moves the star panel
// onto itself.
class PlanetInMenuBaseClass : public engine::Component {
public:
    int levelIndex = 0;                       // the scene index of the marker's level (2 and up)
    engine::Ref<engine::Object> whiteCircle;  // after enabling: own copy of the "BlueCircle" object
    engine::Ref<engine::Object>
        greenCircle;                         // after enabling: own copy of the "GreenCircle" object
    engine::Ref<engine::Object> baseCircle;  // after enabling: the "WhiteCircle" object copied
    bool isAutoSelected = false;  // true until tapped after creation or the menu's preselection
    engine::Ref<NumberOfStarsInMenu> numberOfStars;  // the menu's star panel, found on start

    // Level index of the selected planet; 0 (none) at app start, kept across
    // scene loads.
    static int currentIndex;
    static bool autoSet;  // read by nothing

    void reflect(engine::Reflector& r) override;
    void onUpdate() override;
    void onEnable() override;
    void onDisable() override;

protected:
    // Whether the marker's circles say "not completed": the level's key
    // reads 0. A subclass may hide it for other reasons.
    virtual bool showsOpenCircle() const;
};
