#include "game/hazards/Moon.h"

#include "engine/core/Letterbox.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"

namespace {

// Where a moon parks its pointer when it is inside the view: far out of sight.
constexpr float parked = 9999.0f;

}  // namespace

void Moon::reflect(engine::Reflector& r) {
    engine::field(r, "moonPositionPointer", moonPositionPointer, engine::required);
}

void Moon::onCreate() {
    col = object().getComponent<engine::CircleCollider>();
    measureView();
}

// Not on creation: the scene is still waking its objects then, and the
// pointer, still to be woken as the moon's child, would be left out. A
// pointer placed elsewhere in the scene is the scene's, and is left alone.
void Moon::onStart() {
    if (!moonPositionPointer || !object().isAncestorOf(*moonPositionPointer)) return;
    moonPositionPointer->setParent(nullptr);
    ownsPointer = true;
}

void Moon::onEnable() { showPointer(true); }
void Moon::onDisable() { showPointer(false); }

void Moon::showPointer(bool shown) {
    // Before onStart a child pointer follows the moon's activity anyway.
    if (ownsPointer && moonPositionPointer && !moonPositionPointer->destroyPending())
        moonPositionPointer->setActive(shown);
}

void Moon::onDestroy() {
    if (ownsPointer && moonPositionPointer) world().destroy(*moonPositionPointer);
}

// The distances from the camera's centre to the middle of the screen's right
// edge and of its top edge. A moon made before the scene's camera is enabled
// (the camera comes later in the scene) measures in its first frame instead.
void Moon::measureView() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    const float w = static_cast<float>(engine::Letterbox::logicalWidth);
    const float h = static_cast<float>(engine::Letterbox::logicalHeight);
    const engine::Vec2 c = cam->transform().position().xy();
    auto world = [cam](float sx, float sy) { return cam->screenToWorld({sx, sy, 0.0f}).xy(); };
    x = engine::distance(c, world(w, h * 0.5f)) - 0.1f;
    y = engine::distance(c, world(w * 0.5f, h)) - 0.1f;
    measured = true;
}

void Moon::onUpdate() {
    if (!measured) measureView();
    engine::Camera* cam = engine::Camera::main();
    if (!cam || !moonPositionPointer) return;

    const engine::Vec2 m = transform().position().xy();
    const engine::Vec2 c = cam->transform().position().xy();
    engine::Vec2 p{parked, parked};
    float r = 0.0f;  // degrees about z

    // The side edges win over the top and bottom: a moon beyond a corner
    // shows its pointer on the side, at its own height.
    if (m.x > c.x + x) {
        p = {c.x + x, m.y};
        r = 90.0f;
    } else if (m.x < c.x - x) {
        p = {c.x - x, m.y};
        r = 90.0f;
    } else if (m.y > c.y + y) {
        p = {m.x, c.y + y};
    } else if (m.y < c.y - y) {
        p = {m.x, c.y - y};
    }

    engine::Transform& pointer = moonPositionPointer->transform();
    pointer.setPosition({p.x, p.y, 0.0f});
    pointer.setRotation(r);
}

// Delivered by the renderer when the moon's sprite leaves or enters the main
// camera's view. The moon shield sets the same flag on its moon.
void Moon::onBecameInvisible() {
    if (col) col->isTrigger = true;
}

void Moon::onBecameVisible() {
    if (col) col->isTrigger = false;
}
