#include "game/flight/InputManager.h"

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "game/flight/PlayerMovement.h"

namespace {

// The main camera's world point under a screen point, taken as (x, y).
engine::Vec2 toWorld(engine::Vec2 screen) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return screen;
    return cam->screenToWorld(engine::Vec3(screen.x, screen.y, 0.0f)).xy();
}

}  // namespace

void InputManager::reflect(engine::Reflector& r) {
    engine::field(r, "maxSpeed", maxSpeed);
    engine::field(r, "multiplier", multiplier);
}

void InputManager::onCreate() {
    if (PlayerMovement* pm = world().findObjectOfType<PlayerMovement>()) {
        player = pm;
        movePlayer.add([target = player] {
            if (PlayerMovement* p = target.get()) p->setNewPosition();
        });
    }
    engine::Ref<InputManager> self = this;
    movePlayer.add([self] {
        if (InputManager* m = self.get()) m->reset();
    });
    previousTouchCount = 0;
}

void InputManager::onUpdate() {
    engine::Input& in = engine::input();
    // While the player may move and time runs, the arrows, WASD and the
    // stick are the player's; otherwise (paused, crashed, finished) they
    // move the focus of whatever screen is up.
    if (player && player->canMove() && world().time().timeScale > 0.0f) in.claimSteering();
    if (in.touchCount() > 0) {
        // Only the first touch steers; a change in the number of fingers
        // re-anchors on it and drops what was gathered.
        const engine::Touch& t = in.touch(0);
        if (in.touchCount() != previousTouchCount) {
            dir = {};
            previousPointerPosition = t.position;
            startingPos = toWorld(previousPointerPosition);
            previousTouchCount = in.touchCount();
        }
        switch (t.phase) {
        case engine::Touch::Phase::Began:
            previousPointerPosition = t.position;
            startingPos = toWorld(previousPointerPosition);
            break;
        case engine::Touch::Phase::Moved:
            dragStep(t.position);
            break;
        case engine::Touch::Phase::Stationary:
        case engine::Touch::Phase::Ended:
            dir = {};
            break;
        case engine::Touch::Phase::Cancelled:
            break;
        }
        return;
    }

    // No finger down. The engine presents a held mouse button as touch 0,
    // so a mouse drag has taken the touch path above; without one nothing
    // is gathered, unless the keys or the stick steer.
    const engine::Vec2 steering = in.steering();
    if (steering == engine::Vec2{}) {
        dir = {};
        return;
    }
    steerStep(steering);
}

// The keys or the stick as a finger dragged from the screen's centre at
// `briskDragPixelsPerSecond` times the deflection, through the same camera,
// cap and gain as a drag.
void InputManager::steerStep(engine::Vec2 steering) {
    const engine::Vec2 centre{960.0f, 540.0f};
    const float pixels = briskDragPixelsPerSecond * world().time().frameDeltaTime;
    const engine::Vec2 delta = toWorld(centre + steering * pixels) - toWorld(centre);
    dir += capped(delta) * multiplier;
}

engine::Vec2 InputManager::capped(engine::Vec2 delta) const {
    if (delta.magnitude() > maxSpeed) return engine::normalize(delta) * maxSpeed;
    return delta;
}

void InputManager::dragStep(engine::Vec2 screen) {
    // The anchor travels with the camera, so a finger held still while the
    // camera glides adds nothing.
    if (engine::Camera* cam = engine::Camera::main()) {
        const engine::Vec3 v = cam->velocity();
        if (v != engine::Vec3{}) startingPos += v.xy() * world().time().frameDeltaTime;
    }
    pointerPosition = screen;
    currentPos = toWorld(pointerPosition);
    dir += capped(currentPos - startingPos) * multiplier;
    startingPos = currentPos;
    previousPointerPosition = pointerPosition;
}
