#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vec.h"

namespace engine {

// The maths of an orthographic view that fills the logical screen, without a
// scene: what a camera at `position` sees.
struct CameraView {
    Vec3 position{};
    float orthographicSize = 5.0f;
    float aspect = 16.0f / 9.0f;

    Vec2 halfExtents() const { return {orthographicSize * aspect, orthographicSize}; }
    // Logical pixels per world unit, horizontally (x) and vertically (y).
    Vec2 pixelsPerUnit() const;
    Vec3 screenToWorld(Vec3 screen) const;
    Vec3 worldToScreen(Vec3 world) const;
};

// An orthographic view of the world, centred on its object's position, that
// fills the 16:9 logical screen. The main camera draws the world and is the
// one screen positions are converted with.
//
// Screen positions are logical pixels (1920 x 1080, origin at the
// bottom-left, y up); world positions are world units, y up. The camera does
// not rotate.
class Camera : public Component {
public:
    // Scene fields.
    float orthographicSize = 5.0f;  // half the view's height, world units
    Color backgroundColor{0, 0, 0, 1};  // fills the screen behind everything the camera draws
    float depth = -1.0f;            // kept for the scenes; only the main camera draws

    void reflect(Reflector& r) override;
    void onEnable() override;
    void onDisable() override;

    // The first enabled camera on an active object tagged "MainCamera", else
    // the first enabled camera, in the order they were enabled; null when
    // the current world has none.
    static Camera* main();
    // Every enabled camera of the current world, in that order.
    static std::vector<Camera*> enabled();

    // Width / height of the view. 16:9 unless set; a set aspect stretches the
    // view over the same screen (the game forces 1.78).
    float aspect() const { return aspect_; }
    void setAspect(float a);
    void resetAspect();

    // This camera's view as it stands now.
    CameraView view() const;
    // Half the view's width and height, world units.
    Vec2 halfExtents() const { return {orthographicSize * aspect_, orthographicSize}; }
    void viewBounds(Vec2& min, Vec2& max) const;

    // screen.z is a distance in front of the camera: the result's z is the
    // camera's z plus screen.z, and worldToScreen returns world.z minus the
    // camera's z as its z.
    Vec3 screenToWorld(Vec3 screen) const;
    Vec3 worldToScreen(Vec3 world) const;

    // World units per second: the change of position over the last frame, as
    // measured after that frame's late updates. Zero in the first frame and
    // while the game clock is stopped.
    Vec3 velocity() const { return velocity_; }

    // Engine-internal: called once per frame by the render system.
    void sampleMotion(float dt);

private:
    float aspect_ = 16.0f / 9.0f;
    Vec3 velocity_{};
    Vec3 lastPosition_{};
    bool sampled_ = false;
};

}  // namespace engine
