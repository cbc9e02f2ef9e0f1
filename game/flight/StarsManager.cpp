/*
 * Uses a star's place in the list as its number: that index looks up the stored key at the start
 * and is handed to the Star, which builds the same key when collected.
 */
#include "game/flight/StarsManager.h"

#include "engine/scene/Reflect.h"
#include "engine/store/Store.h"
#include "game/flight/Star.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"

void StarsManager::reflect(engine::Reflector& r) { engine::field(r, "stars", stars); }

void StarsManager::onStart() {
    GameManager* gm = GameManager::get();
    if (!gm || stars.empty()) return;
    const int scene = gm->currentIndex();
    for (std::size_t i = 0; i < stars.size(); ++i) {
        engine::Object* star = stars[i].get();
        // An empty entry still uses up its number: with entry 1 empty, the third star keeps index
        // 2.
        if (!star) continue;
        const int n = static_cast<int>(i);
        if (engine::store().getInt(FileNames::planetStar(scene, n)) != 0) {
            star->setActive(false);
        } else {
            star->setActive(true);
            if (Star* s = star->getComponent<Star>()) s->setIndex(n);
        }
    }
}

int StarsManager::getNumberOfActiveStars() const {
    int n = 0;
    for (const auto& s : stars)
        if (s && !s->destroyPending() && s->activeInHierarchy()) ++n;
    return n;
}
