#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

// The level camera: follows the player's object horizontally, inside
// [xLeftBorder, xRightBorder], once the object leaves the follow box spanned
// by the camera and two control points. Its own body carries the level's
// border walls (tag "MainCamera"), switched on when the player enters the
// camera's trigger area and off by a teleport.
class CameraMovement : public engine::Component {
public:
    static engine::Ref<CameraMovement> instance;  // the level's camera, set on creation

    // Scene fields.
    engine::Ref<engine::Object> target;  // the player's object
    engine::Vec2 offset;                 // forced to (-0.8, 0) on creation
    engine::Ref<engine::Object> controlPoint1;  // one corner of the follow box
    engine::Ref<engine::Object> controlPoint2;  // the opposite corner of the follow box
    float xLeftBorder = 0.0f;   // world units
    float xRightBorder = 0.0f;  // world units
    float smoothTime = 0.0f;    // seconds
    std::vector<engine::Ref<engine::Collider>>
        borders;  // the level's walls, on while the player is in view

    void reflect(engine::Reflector& r) override;
    void onCreate() override;
    void onDestroy() override;
    // After every per-frame update: the player has moved in this frame's
    // physics steps, and the input manager has already read this camera's
    // velocity of the frame before.
    void onLateUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;

    void setBorder(bool active);

    engine::Vec3 followPoint() const { return currentTarget; }

private:
    engine::Vec3 currentTarget;  // (0, 0, 0) until the target first leaves the box
    float yPosition = 0.0f;      // the camera keeps the height it was created at
    engine::Ref<engine::Rigidbody> rb;
    engine::Vec3 vel;
};
