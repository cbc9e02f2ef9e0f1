/*
 * Keeps a list of enabled cameras and maps between world units and logical pixels. Enabling and
 * disabling a camera edit the list, which main() and enabled() filter by current world and active
 * state. The mapping itself lives in CameraView; Camera builds one from its present position, size
 * and aspect for each conversion. Velocity comes from successive sampleMotion() calls.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/Letterbox.h"
#include "engine/core/World.h"
#include "engine/scene/Reflect.h"

namespace engine {
namespace {

// Enabled cameras in the order they were enabled; a scene's cameras are
// enabled in scene order, so "first" means first in the scene.
std::vector<Ref<Camera>>& enabledCameras() {
    static std::vector<Ref<Camera>> cams;
    return cams;
}

constexpr float kW = static_cast<float>(Letterbox::logicalWidth);
constexpr float kH = static_cast<float>(Letterbox::logicalHeight);

}  // namespace

Vec2 CameraView::pixelsPerUnit() const {
    Vec2 h = halfExtents();
    // With size 5 and aspect 16/9 the view is 17.78 by 10 units, giving 108 pixels per unit both
    // ways; another aspect makes x and y differ.
    return {kW / (2.0f * h.x), kH / (2.0f * h.y)};
}

Vec3 CameraView::worldToScreen(Vec3 world) const {
    Vec2 ppu = pixelsPerUnit();
    // The camera's position lands mid-screen: at 108 pixels per unit, a point 2 units to its right
    // gets x = 2 * 108 + 960 = 1176.
    return {(world.x - position.x) * ppu.x + kW * 0.5f, (world.y - position.y) * ppu.y + kH * 0.5f,
            world.z - position.z};
}

Vec3 CameraView::screenToWorld(Vec3 screen) const {
    Vec2 ppu = pixelsPerUnit();
    return {(screen.x - kW * 0.5f) / ppu.x + position.x, (screen.y - kH * 0.5f) / ppu.y + position.y,
            position.z + screen.z};
}

void Camera::reflect(Reflector& r) {
    field(r, "orthographicSize", orthographicSize);
    field(r, "backgroundColor", backgroundColor);
    field(r, "depth", depth);
}

void Camera::onEnable() {
    auto& cams = enabledCameras();
    // Removing itself first keeps the camera in the list once, and enabling it again moves it to
    // the end. Null entries are dropped in the same pass.
    cams.erase(std::remove_if(cams.begin(), cams.end(), [this](const Ref<Camera>& c) {
                   return !c || c.get() == this;
               }),
               cams.end());
    cams.push_back(this);
}

void Camera::onDisable() {
    auto& cams = enabledCameras();
    cams.erase(std::remove_if(cams.begin(), cams.end(), [this](const Ref<Camera>& c) {
                   return !c || c.get() == this;
               }),
               cams.end());
    // Forgetting the sample makes the first velocity after re-enabling zero, not a jump from the
    // old position.
    sampled_ = false;
    velocity_ = {};
}

Camera* Camera::main() {
    World* w = World::tryCurrent();
    if (!w) return nullptr;
    Camera* first = nullptr;
    for (const Ref<Camera>& ref : enabledCameras()) {
        Camera* c = ref.get();
        if (!c || &c->world() != w || !c->isActiveAndEnabled()) continue;
        if (c->object().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::enabled() {
    std::vector<Camera*> out;
    World* w = World::tryCurrent();
    if (!w) return out;
    for (const Ref<Camera>& ref : enabledCameras()) {
        Camera* c = ref.get();
        if (c && &c->world() == w && c->isActiveAndEnabled()) out.push_back(c);
    }
    return out;
}

void Camera::setAspect(float a) {
    // Zero, negative and NaN values leave the aspect as it was; pixelsPerUnit() divides by it.
    if (a > 0.0f) aspect_ = a;
}

void Camera::resetAspect() { aspect_ = 16.0f / 9.0f; }

CameraView Camera::view() const {
    return {transform().position(), orthographicSize, aspect_};
}

void Camera::viewBounds(Vec2& min, Vec2& max) const {
    Vec2 c = transform().position().xy();
    Vec2 h = halfExtents();
    min = c - h;
    max = c + h;
}

Vec3 Camera::screenToWorld(Vec3 screen) const { return view().screenToWorld(screen); }

Vec3 Camera::worldToScreen(Vec3 world) const { return view().worldToScreen(world); }

void Camera::sampleMotion(float dt) {
    Vec3 p = transform().position();
    if (!sampled_ || dt <= 0.0f)
        velocity_ = {};
    else
        velocity_ = (p - lastPosition_) / dt;
    sampled_ = true;
    // Stored even when dt is 0, so a move made while the clock stands still never shows up as
    // speed later.
    lastPosition_ = p;
}

}  // namespace engine
