#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

namespace engine {
class Object;
}

// Sits on the menu's main camera and lets the player drag the galaxy map
// sideways: the camera follows the primary pointer's horizontal travel with
// a damped approach, stays between two borders and keeps a fixed height and
// depth; a glide that has all but arrived stops on its target. A press does not start a drag while
// one of the menu's panels is open, and an open daily-reward window ends a drag.
class CameraSwipeMovement : public engine::Component {
public:
    float movementSpeed = 0.1f;            // smooth time of the approach, seconds
    float speedMultiplier = 0.01f;         // world units of camera travel per screen pixel of drag
    float xLeftBorder = 0.0f;              // smallest camera x, world units
    float xRightBorder = 0.0f;             // largest camera x, world units
    engine::Ref<engine::Object> shop;      // while active in the scene a press starts no drag
    engine::Ref<engine::Object> settings;  // the same
    engine::Ref<engine::Object> finalPanel;  // the same: the end-of-game panel
    engine::Ref<engine::Object> tutorial;    // the same

    // The camera's height and depth, forced every frame.
    static constexpr float fixedY = 0.0f;
    static constexpr float fixedZ = -2.094f;
    // How far left of a sector the camera starts before gliding onto it.
    static constexpr float glideDistance = 8.0f;

    void reflect(engine::Reflector& r) override;
    void onCreate() override;
    void onSceneLoaded(int sceneIndex) override;
    void onUpdate() override;

    // Places the camera for a sector: it jumps `glideDistance` to the left of
    // pos.x and glides onto it. Only pos.x is used; the velocity is kept.
    void setPosition(engine::Vec2 pos);
    // Glides from where the camera is to x, as after a drag.
    void glideTo(float x);

    // Whether the shop, the settings, the end panel or the tutorial is open.
    bool blockingPanelOpen() const;

    bool dragging() const { return registerPointerMovement; }
    engine::Vec3 target() const { return newPos; }

private:
    void findDailyRewardsPanel();

    engine::Ref<engine::Object> dailyRewardsPanel;  // first child of "Daily Rewards Landscape"
    bool registerPointerMovement = false;
    engine::Vec2 dir;          // pointer travel since the previous frame, pixels
    engine::Vec2 startingPos;  // pointer at the previous frame of the drag, pixels
    engine::Vec2 currentPos;   // pointer this frame, pixels
    engine::Vec3 newPos;       // the camera's target
    engine::Vec3 vel;          // the approach's velocity
};
