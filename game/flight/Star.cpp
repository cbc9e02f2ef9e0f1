#include "game/flight/Star.h"

#include <string>

#include "engine/core/World.h"
#include "game/state/GameManager.h"

void Star::reflect(engine::Reflector& r) { engine::field(r, "particles", particles); }

std::string Star::key(int sceneIndex, int starIndex) {
    return "planet" + std::to_string(sceneIndex) + "star" + std::to_string(starIndex);
}

void Star::thisStarIsCollected() {
    // Touched again before its removal takes effect (a scene binding, or
    // the planet and a moon in one step): the star has been paid for once
    // and its key is pending already.
    if (object().destroyPending()) return;
    if (GameManager* gm = GameManager::get()) {
        gm->addStarToSave(key(gm->currentIndex(), index));
        gm->playSound("Star", true);
    }
    if (particles) engine::instantiate(particles, transform().position(), 0.0f);
    world().destroy(object());
}
