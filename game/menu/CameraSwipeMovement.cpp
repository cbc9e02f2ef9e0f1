#include "game/menu/CameraSwipeMovement.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"

namespace {

bool activeInScene(const engine::Ref<engine::Object>& o) { return o && o->activeInHierarchy(); }

}  // namespace

void CameraSwipeMovement::reflect(engine::Reflector& r) {
    engine::field(r, "movementSpeed", movementSpeed);
    engine::field(r, "speedMultiplier", speedMultiplier);
    engine::field(r, "xLeftBorder", xLeftBorder);
    engine::field(r, "xRightBorder", xRightBorder);
    engine::field(r, "shop", shop);
    engine::field(r, "settings", settings);
    engine::field(r, "finalPanel", finalPanel);
    engine::field(r, "tutorial", tutorial);
}

void CameraSwipeMovement::onCreate() {
    newPos = transform().position();
    findDailyRewardsPanel();
}

void CameraSwipeMovement::onSceneLoaded(int) { findDailyRewardsPanel(); }

void CameraSwipeMovement::findDailyRewardsPanel() {
    engine::Object* landscape = world().find("Daily Rewards Landscape");
    dailyRewardsPanel = landscape && landscape->childCount() > 0 ? landscape->child(0) : nullptr;
}

bool CameraSwipeMovement::blockingPanelOpen() const {
    return activeInScene(shop) || activeInScene(settings) || activeInScene(finalPanel) ||
           activeInScene(tutorial);
}

void CameraSwipeMovement::setPosition(engine::Vec2 pos) {
    engine::Vec3 p = transform().position();
    transform().setPosition({pos.x - glideDistance, p.y, p.z});
    newPos = {pos.x, p.y, p.z};
}

void CameraSwipeMovement::glideTo(float x) {
    newPos = {x, fixedY, fixedZ};
    registerPointerMovement = false;
}

void CameraSwipeMovement::onUpdate() {
    engine::Input& in = engine::input();
    if (activeInScene(dailyRewardsPanel)) registerPointerMovement = false;

    engine::Vec3 cam = transform().position();
    if (in.mouseButtonDown(0) && !blockingPanelOpen()) {
        startingPos = in.pointerPosition();
        registerPointerMovement = true;
        newPos = cam;
        // A press stops a glide where the camera stands.
        if (vel != engine::Vec3{}) vel = {};
    }
    if (registerPointerMovement) {
        currentPos = in.pointerPosition();
        dir = currentPos - startingPos;
        startingPos = currentPos;
        // The map follows the finger: a finger moving right moves the camera left.
        newPos = {cam.x - dir.x * speedMultiplier, cam.y, cam.z};
    } else {
        dir = {};
    }
    if (in.mouseButtonUp(0)) {
        registerPointerMovement = false;
        currentPos = startingPos = dir = {};
    }

    engine::Vec3 p =
        engine::smoothDamp(cam, newPos, vel, movementSpeed, INFINITY, world().time().deltaTime());
    // The damped approach never quite arrives: left alone it creeps on by
    // ever smaller amounts. Once a glide is within the game's vector
    // equality of its target (squared distance below 1e-10) the camera is
    // put on it and stops, so a map at rest is exactly still. A drag keeps
    // the plain approach.
    if (!registerPointerMovement && p == newPos) {
        p = newPos;
        vel = {};
    }
    // Only the camera is held at the borders, not the target.
    if (p.x < xLeftBorder)
        p.x = xLeftBorder;
    else if (p.x > xRightBorder)
        p.x = xRightBorder;
    transform().setPosition({p.x, fixedY, fixedZ});
}
