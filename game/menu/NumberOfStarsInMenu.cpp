#include "game/menu/NumberOfStarsInMenu.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Reflect.h"
#include "engine/store/Store.h"
#include "game/state/FileNames.h"

namespace {

// A half turn about the screen's x axis, the only other axis a 2D transform
// can turn about: it mirrors y and leaves no turn about z.
void halfTurnAboutX(engine::Transform& t) {
    engine::Vec3 s = t.localScale();
    t.setLocalRotation(0.0f);
    t.setLocalScale({std::fabs(s.x), -std::fabs(s.y), s.z});
}

// A half turn about z, upright in y.
void halfTurnAboutZ(engine::Transform& t) {
    engine::Vec3 s = t.localScale();
    t.setLocalRotation(180.0f);
    t.setLocalScale({std::fabs(s.x), std::fabs(s.y), s.z});
}

}  // namespace

void NumberOfStarsInMenu::reflect(engine::Reflector& r) {
    engine::field(r, "panel", panel, engine::required);
    engine::field(r, "canvas", canvas, engine::required);
    engine::field(r, "canvasPos1", canvasPos1);
    engine::field(r, "canvasPos2", canvasPos2, engine::required);
    engine::field(r, "starsPos1", starsPos1);
    engine::field(r, "starsPos2", starsPos2, engine::required);
    engine::field(r, "stars", stars);
    engine::field(r, "starsHandler", starsHandler, engine::required);
}

void NumberOfStarsInMenu::onCreate() { anim = object().getComponent<engine::Animator>(); }

void NumberOfStarsInMenu::resetAnim() {
    if (anim) anim->play("numberOfStarsIDLE");
}

void NumberOfStarsInMenu::showNumberOfStars(engine::Vec2 position, int planetIndex) {
    if (previousIndex == static_cast<float>(planetIndex)) return;
    if (anim) anim->play("numberOfStarsIDLE");
    if (panel) {
        panel->transform().setPosition({position.x, position.y, 0.0f});
        halfTurnAboutX(panel->transform());
    }
    if (canvas) {
        halfTurnAboutX(canvas->transform());
        if (canvasPos2)
            canvas->transform().setLocalPosition(canvasPos2->transform().localPosition());
    }
    if (panel) panel->setActive(true);
    engine::Store& s = engine::store();
    const int c = s.getInt(FileNames::planet(planetIndex));
    if (starsHandler) {
        halfTurnAboutZ(starsHandler->transform());
        if (starsPos2)
            starsHandler->transform().setLocalPosition(starsPos2->transform().localPosition());
    }
    const int n = static_cast<int>(stars.size());
    auto paint = [&](int i, engine::Color col) {
        if (auto& sr = stars[static_cast<std::size_t>(i)]) sr->color = col;
    };
    if (c == 1) {
        // Collected stars are counted, not placed: with k collected the last
        // k sprites are lit, whichever stars they were.
        int lo = 0, hi = n - 1;
        for (int k = n - 1; k >= 0; --k) {
            if (s.getInt(FileNames::planetStar(planetIndex, k)) == 1)
                paint(hi--, lit);
            else
                paint(lo++, dim);
        }
    } else {
        for (int i = 0; i < n; ++i) paint(i, dim);
    }
    previousIndex = static_cast<float>(planetIndex);
}
