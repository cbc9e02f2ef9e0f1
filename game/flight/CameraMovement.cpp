/*
 * Glides the camera sideways after its target with smooth damping. Each late update builds the
 * follow box afresh and, when the target is outside it, stores a new follow point; the goal made
 * from that point is clamped to the borders before the camera moves. A static reference gives
 * other code the most recently created camera.
 */
#include "game/flight/CameraMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"

engine::Ref<CameraMovement> CameraMovement::instance;

void CameraMovement::reflect(engine::Reflector& r) {
    engine::field(r, "target", target);
    engine::field(r, "offset", offset);
    engine::field(r, "controlPoint1", controlPoint1, engine::required);
    engine::field(r, "controlPoint2", controlPoint2, engine::required);
    engine::field(r, "xLeftBorder", xLeftBorder, engine::required);
    engine::field(r, "xRightBorder", xRightBorder, engine::required);
    engine::field(r, "smoothTime", smoothTime, engine::required);
    engine::field(r, "borders", borders);
}

void CameraMovement::onCreate() {
    instance = this;
    yPosition = transform().position().y;
    rb = object().getComponent<engine::Rigidbody>();
    offset = {-0.8f, 0.0f};
    transform().translate({-0.8f, 0.0f, 0.0f});
}

void CameraMovement::onDestroy() {
    // A newer camera may have taken over the reference, and an older one going away must not clear
    // it.
    if (instance.get() == this) instance.reset();
}

void CameraMovement::onLateUpdate() {
    const engine::Vec3 here = transform().position();
    float minX = here.x, maxX = here.x, minY = here.y, maxY = here.y;
    for (const auto& cp : {controlPoint1, controlPoint2}) {
        if (!cp) continue;
        const engine::Vec3 p = cp->transform().position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (target) {
        const engine::Vec3 t = target->transform().position();
        const bool inside = t.x >= minX && t.x <= maxX && t.y >= minY && t.y <= maxY;
        // While the target is inside the box the last point is kept, so a glide already under way
        // still finishes.
        if (!inside) currentTarget = t + engine::Vec3(offset.x, offset.y, 0.0f);
    }
    engine::Vec3 goal(currentTarget.x, yPosition, here.z);
    if (goal.x < xLeftBorder)
        goal.x = xLeftBorder;
    else if (goal.x > xRightBorder)
        goal.x = xRightBorder;
    // The zero vector means that no follow point has been stored yet; without this test the camera
    // would glide toward x 0 from the start.
    if (currentTarget != engine::Vec3{}) {
        transform().setPosition(engine::smoothDamp(here, goal, vel, smoothTime, INFINITY,
                                                   world().time().frameDeltaTime));
    }
}

void CameraMovement::onTriggerEnter(engine::Collider& other) {
    if (other.object().compareTag("Player")) setBorder(true);
}

void CameraMovement::setBorder(bool active) {
    for (auto& b : borders)
        if (b) b->setEnabled(active);
}
