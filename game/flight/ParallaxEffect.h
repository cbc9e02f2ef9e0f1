#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

// Moves background layers with the camera's horizontal movement in
// proportion to their depth (z), so far layers seem to drift more slowly
// than near ones. A layer at z = 0 stays put; a layer at z = d moves by
// d x smoothing x the frame's duration of the camera's movement per frame.
class ParallaxEffect : public engine::Component {
public:
    std::vector<engine::Ref<engine::Object>> backgrounds;  // the layers
    float smoothing = 1.0f;  // per second

    void reflect(engine::Reflector& r) override;
    void onCreate() override;  // finds the main camera
    void onStart() override;   // reads the layers' depths
    // Runs before the camera's late update, so it answers the camera's
    // movement one frame later.
    void onUpdate() override;

private:
    std::vector<float> parallaxScales;  // per layer: minus its z at start
    engine::Ref<engine::Object> cam;
    engine::Vec3 previousCamPos;
};
