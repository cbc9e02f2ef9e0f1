/*
 * Works out how many logical pixels a canvas unit spans and joins the canvas to its world's
 * UiSystem. Creation makes sure that system exists, and enabling registers the canvas with it. The
 * scale is computed from the fields on each call, not cached, so localRect() follows a changed
 * field at once.
 */
#include "engine/ui/Canvas.h"

#include <array>
#include <cmath>

#include "engine/core/Letterbox.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
constexpr std::array<const char*, 2> kScaleModeNames{"ConstantPixelSize", "ScaleWithScreenSize"};
}  // namespace

std::span<const char* const> enumNames(Canvas::ScaleMode) { return kScaleModeNames; }

void Canvas::reflect(Reflector& r) {
    field(r, "sortingOrder", sortingOrder);
    field(r, "scaleMode", scaleMode);
    field(r, "referenceResolution", referenceResolution);
    field(r, "matchWidthOrHeight", matchWidthOrHeight);
    field(r, "scaleFactor", scaleFactor);
    field(r, "raycasts", raycasts);
}

void Canvas::onCreate() { world().ensureSystem<UiSystem>().attach(world()); }

void Canvas::onEnable() {
    UiSystem& ui = world().ensureSystem<UiSystem>();
    ui.attach(world());
    ui.addCanvas(*this);
}

float Canvas::scaleFor(ScaleMode mode, Vec2 ref, float match, float factor, Vec2 screen) {
    if (mode == ScaleMode::ConstantPixelSize) return factor > 0.0f ? factor : 1.0f;
    if (ref.x <= 0.0f || ref.y <= 0.0f) return 1.0f;
    const float m = clamp01(match);
    // Blending the logarithms keeps the result between the two ratios in a
    // way that treats halving and doubling alike.
    const float lw = std::log2(screen.x / ref.x);
    const float lh = std::log2(screen.y / ref.y);
    return std::exp2(lw + (lh - lw) * m);
}

float Canvas::scale() const {
    return scaleFor(scaleMode, referenceResolution, matchWidthOrHeight, scaleFactor,
                    {static_cast<float>(Letterbox::logicalWidth),
                     static_cast<float>(Letterbox::logicalHeight)});
}

Rect Canvas::localRect() const {
    const float s = scale();
    const float w = Letterbox::logicalWidth / s, h = Letterbox::logicalHeight / s;
    return {-w * 0.5f, -h * 0.5f, w, h};
}

// The search starts at the parent and does not ask whether a canvas found there is enabled.
bool Canvas::isRoot() const {
    for (Object* o = object().parent(); o; o = o->parent())
        if (o->getComponent<Canvas>()) return false;
    return true;
}

// Does nothing without a current world or UiSystem; it creates neither.
void Canvas::forceUpdateCanvases() {
    if (World* w = World::tryCurrent())
        if (UiSystem* ui = w->system<UiSystem>()) ui->layout();
}

}  // namespace engine
