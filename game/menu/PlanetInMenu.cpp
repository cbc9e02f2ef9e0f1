/*
 * Turns a tap on a map marker into a level choice, and a quick second tap into a start.
 * onPressed() keeps the two-tap state and ends in choose(), which writes the currentIndex shared
 * by the markers. The base class's update reads that index each frame to switch the green circle
 * and lay out the star panel.
 */
#include "game/menu/PlanetInMenu.h"

#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/scene/Reflect.h"
#include "game/menu/Menu.h"
#include "game/menu/MenuLookup.h"
#include "game/menu/NumberOfStarsInMenu.h"
#include "game/state/GameManager.h"

void PlanetInMenu::reflect(engine::Reflector& r) {
    PlanetInMenuBaseClass::reflect(r);
    engine::field(r, "lockedLook", lockedLook);
}

// While this is true the base update leaves the star panel alone, even for the current level;
// choose() clears it.
void PlanetInMenu::onCreate() { isAutoSelected = true; }

void PlanetInMenu::onStart() {
    menu = Menu::instance.get();
    clicked = false;
    numberOfStars = nullptr;
    if (engine::Object* o = world().findWithTag("NumberOfStarsInMenu"))
        numberOfStars = o->getComponent<NumberOfStarsInMenu>();
    gameManager = GameManager::get();
    name = "planet" + std::to_string(levelIndex);
}

bool PlanetInMenu::playable() const { return Menu::isLevelInBuild(levelIndex); }

bool PlanetInMenu::showsOpenCircle() const {
    return playable() && PlanetInMenuBaseClass::showsOpenCircle();
}

void PlanetInMenu::onEnable() {
    PlanetInMenuBaseClass::onEnable();
    if (lockedLook) lockedLook->setActive(!playable());
}

void PlanetInMenu::onUpdate() {
    if (world().time().time - previousTime > doubleTapSeconds) clicked = false;
    PlanetInMenuBaseClass::onUpdate();
}

void PlanetInMenu::onPressed() {
    // A level that is not in the build cannot be chosen.
    if (!playable()) return;
    Menu* m = menu::firstActive<Menu>(world());
    const double now = world().time().time;
    // With a first tap at 10.0 s, one at 10.3 s starts the level; by 10.6 s onUpdate() has cleared
    // the flag, so that tap counts as a first one again.
    if (clicked) {
        // The first tap of the pair already chose this level.
        if (now - previousTime < doubleTapSeconds && m) m->playGame();
        clicked = false;
    } else {
        clicked = true;
        previousTime = now;
    }
    choose();
}

void PlanetInMenu::choose() {
    if (!playable()) return;
    if (Menu* m = menu::firstActive<Menu>(world()))
        if (auto* anim = m->object().getComponent<engine::Animator>())
            anim->setTrigger("showPlaybutton");
    if (menu) menu->setLevelToLoadIndex(levelIndex);
    currentIndex = levelIndex;
    isAutoSelected = false;
    if (numberOfStars) numberOfStars->resetAnim();
}
