/*
 * Gives a planet marker its circles and keeps them in step with the chosen level. Enabling copies
 * the tagged circles to the marker's position, and the open circle's visibility is settled then,
 * through a virtual call that a subclass can narrow. After that each marker compares its own
 * levelIndex with the static currentIndex every frame, so changing that one value moves the
 * highlight without markers knowing of one another.
 */
#include "game/menu/PlanetInMenuBaseClass.h"

#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"
#include "engine/store/Store.h"
#include "game/menu/NumberOfStarsInMenu.h"
#include "game/state/FileNames.h"

int PlanetInMenuBaseClass::currentIndex = 0;
bool PlanetInMenuBaseClass::autoSet = false;

void PlanetInMenuBaseClass::reflect(engine::Reflector& r) {
    engine::field(r, "levelIndex", levelIndex, engine::required);
    engine::field(r, "whiteCircle", whiteCircle);
    engine::field(r, "greenCircle", greenCircle);
    engine::field(r, "baseCircle", baseCircle);
    engine::field(r, "isAutoSelected", isAutoSelected);
    engine::field(r, "numberOfStars", numberOfStars);
}

bool PlanetInMenuBaseClass::showsOpenCircle() const {
    return engine::store().getInt(FileNames::planet(levelIndex)) == 0;
}

void PlanetInMenuBaseClass::onEnable() {
    // The tagged objects may be other markers' copies rather than the scene's
    // own; they look the same. Copies are never destroyed: each enable makes
    // three more.
    engine::World& w = world();
    engine::Object* green = w.findWithTag("GreenCircle");
    engine::Object* blue = w.findWithTag("BlueCircle");
    engine::Object* white = w.findWithTag("WhiteCircle");
    engine::Vec3 at = transform().position();
    if (green) greenCircle = engine::instantiate(*green, at);
    if (blue) whiteCircle = engine::instantiate(*blue, at);
    if (white) {
        engine::instantiate(*white, at);
        baseCircle = white;
    }
    if (whiteCircle) whiteCircle->setActive(showsOpenCircle());
}

// Hiding the copies here matters because the next enable overwrites both references, after which
// the old copies can no longer be reached from this marker.
void PlanetInMenuBaseClass::onDisable() {
    if (whiteCircle) whiteCircle->setActive(false);
    if (greenCircle) greenCircle->setActive(false);
}

void PlanetInMenuBaseClass::onUpdate() {
    if (levelIndex == currentIndex) {
        if (greenCircle) greenCircle->setActive(true);
        if (!isAutoSelected && numberOfStars) {
            engine::Vec3 p = transform().position();
            // Runs every frame while chosen; the panel returns early when already laid out for
            // this level.
            numberOfStars->showNumberOfStars({p.x, p.y}, levelIndex);
        }
    } else if (greenCircle) {
        greenCircle->setActive(false);
    }
}
