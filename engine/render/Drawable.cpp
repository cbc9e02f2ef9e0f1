/*
 * Decides whether a drawable's world box meets the main camera's view and reports changes to its
 * object's components. Checked drawables answer isVisible() from the stored flag, which
 * updateVisibility() maintains; unchecked ones work it out on each call.
 */
#include "engine/render/Drawable.h"

#include <array>

#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace engine {

std::span<const char* const> enumNames(SortingLayer) {
    static constexpr std::array<const char*, 5> names{"Background", "Default", "Foreground",
                                                      "Effects", "UI"};
    return names;
}

bool Drawable::isVisible() const {
    if (checked_) return visible_;
    return isActiveAndEnabled() && inViewOf(Camera::main());
}

bool Drawable::inViewOf(const Camera* camera) const {
    if (!camera) return false;
    Vec2 vmin, vmax;
    camera->viewBounds(vmin, vmax);
    return overlapsBox(vmin, vmax);
}

bool Drawable::overlapsBox(Vec2 min, Vec2 max) const {
    Vec2 bmin, bmax;
    return worldBounds(bmin, bmax) && boxesOverlap(bmin, bmax, min, max);
}

void Drawable::setChecked(bool checked) {
    // Only the switch from unchecked to checked refreshes the flag, and it notifies no one: the
    // next updateVisibility() reports just what changed since.
    if (checked && !checked_) visible_ = isActiveAndEnabled() && inViewOf(Camera::main());
    checked_ = checked;
}

void Drawable::updateVisibility(bool nowVisible) {
    if (nowVisible == visible_) return;
    // Stored before the handlers run, so one that asks isVisible() on a checked drawable gets the
    // new answer.
    visible_ = nowVisible;
    // By index: a handler may add components to the object.
    Object& o = object();
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.component(i);
        if (!c->created() || c->destroyPending()) continue;
        if (nowVisible)
            c->onBecameVisible();
        else
            c->onBecameInvisible();
    }
}

}  // namespace engine
