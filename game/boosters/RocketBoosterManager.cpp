#include "game/boosters/RocketBoosterManager.h"

#include <algorithm>

#include "engine/core/Letterbox.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/boosters/Rocket.h"
#include "game/flight/InputManager.h"

namespace {

engine::Vec2 worldUnder(engine::Vec2 screen) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return screen;
    return cam->screenToWorld({screen.x, screen.y, 0.0f}).xy();
}

}  // namespace

void RocketBoosterManager::reflect(engine::Reflector& r) {
    engine::field(r, "rocketPrefab", rocketPrefab, engine::required);
    engine::field(r, "spawnPoint", spawnPoint, engine::required);
    engine::field(r, "pointer", pointer, engine::required);
}

// On the first frame rather than at creation: a widget's screen place is
// known once the UI has laid the overlay out, at the start of that frame.
void RocketBoosterManager::onStart() {
    raycaster = object().getComponentInChildren<engine::Canvas>();
    if (pointer) target = worldUnder(pointer->transform().position().xy());
    steering = world().findObjectOfType<InputManager>();
    if (steering) steering->setEnabled(false);
}

void RocketBoosterManager::onDestroy() {
    if (!steering) return;
    // A second overlay opened meanwhile keeps it off until it closes too.
    for (RocketBoosterManager* other : world().findObjectsOfType<RocketBoosterManager>())
        if (other != this && !other->destroyPending()) return;
    steering->setEnabled(true);
}

void RocketBoosterManager::onUpdate() {
    engine::Input& in = engine::Input::current();
    aimWithKeys(in.steering());
    if (!in.mouseButton(0)) return;
    auto* ui = world().system<engine::UiSystem>();
    if (!ui || !raycaster) return;
    const engine::Vec2 at = in.pointerPosition();
    for (engine::Object* hit : ui->raycastAll(at, raycaster.get())) {
        if (hit->name() != "PointerPanel") continue;
        target = worldUnder(at);
        if (pointer) pointer->transform().setPosition({at.x, at.y, 0.0f});
    }
}

// The arrows, WASD and the stick move the aim across the screen, in time
// the game does not slow (the HUD slows it while aiming); Enter or pad A
// then presses the overlay's one button, the launch.
void RocketBoosterManager::aimWithKeys(engine::Vec2 steer) {
    if (steer == engine::Vec2{} || !pointer) return;
    const float dt = world().time().unscaledDeltaTime;
    const engine::Vec3 p = pointer->transform().position();
    const engine::Vec2 at{
        std::clamp(p.x + steer.x * kKeyAimSpeed * dt, 0.0f, float(engine::Letterbox::logicalWidth)),
        std::clamp(p.y + steer.y * kKeyAimSpeed * dt, 0.0f, float(engine::Letterbox::logicalHeight))};
    pointer->transform().setPosition({at.x, at.y, 0.0f});
    target = worldUnder(at);
}

void RocketBoosterManager::sendRocket() {
    if (object().destroyPending()) return;  // one rocket per overlay
    const engine::Vec3 from = spawnPoint ? spawnPoint->transform().position() : transform().position();
    if (engine::Object* copy = engine::instantiate(rocketPrefab, from, 0.0f)) {
        if (Rocket* r = copy->getComponent<Rocket>()) r->setTarget(target);
    }
    // The HUD may have slowed time for the aiming.
    world().time().timeScale = 1.0f;
    world().destroy(object());
}
