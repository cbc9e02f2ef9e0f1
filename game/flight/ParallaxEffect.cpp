/*
 * Shifts background layers sideways according to the camera's movement since the last update.
 * Start records the camera position and one scale per layer, which the updates depend on; each
 * update then stores the camera position for the next.
 */
#include "game/flight/ParallaxEffect.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"

namespace {

engine::Object* mainCameraObject() {
    engine::Camera* c = engine::Camera::main();
    return c ? &c->object() : nullptr;
}

}  // namespace

void ParallaxEffect::reflect(engine::Reflector& r) {
    engine::field(r, "backgrounds", backgrounds, engine::required);
    engine::field(r, "smoothing", smoothing);
}

void ParallaxEffect::onCreate() { cam = mainCameraObject(); }

void ParallaxEffect::onStart() {
    // A scene that lists this component before its camera finds the camera
    // only now.
    if (!cam) cam = mainCameraObject();
    if (cam) previousCamPos = cam->transform().position();
    parallaxScales.clear();
    // An empty layer still gets an entry, which keeps both lists on the same index.
    for (auto& layer : backgrounds)
        parallaxScales.push_back(layer ? -layer->transform().position().z : 0.0f);
}

void ParallaxEffect::onUpdate() {
    if (!cam) return;
    const engine::Vec3 camPos = cam->transform().position();
    const float t = smoothing * world().time().frameDeltaTime;
    for (std::size_t i = 0; i < backgrounds.size() && i < parallaxScales.size(); ++i) {
        engine::Object* layer = backgrounds[i].get();
        if (!layer) continue;
        const engine::Vec3 p = layer->transform().position();
        // A layer at z 10 has scale -10: a camera step of 0.5 gives a parallax of 5, and with t at
        // 0.02 the layer moves 0.1.
        const float parallax = (previousCamPos.x - camPos.x) * parallaxScales[i];
        const engine::Vec3 goal(p.x + parallax, p.y, p.z);
        layer->transform().setPosition(engine::lerp(p, goal, t));
    }
    previousCamPos = camPos;
}
