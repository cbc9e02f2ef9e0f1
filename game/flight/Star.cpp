#include "game/flight/Star.h"

#include <string>

#include "engine/core/World.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"

void Star::reflect(engine::Reflector& r) { engine::field(r, "particles", particles); }

void Star::thisStarIsCollected() {
    // Touched again before its removal takes effect (a scene binding, or
    // the planet and a moon in one step): the star has been paid for once
    // and its key is pending already.
    if (object().destroyPending()) return;
    if (GameManager* gm = GameManager::get()) {
        gm->addStarToSave(FileNames::planetStar(gm->currentIndex(), index));
        gm->playSound("Star", true);
    }
    if (particles) engine::instantiate(particles, transform().position(), 0.0f);
    world().destroy(object());
}
