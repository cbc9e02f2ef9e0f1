#pragma once
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Vec.h"

namespace engine {

// Whether two world boxes overlap (touching counts).
inline bool boxesOverlap(Vec2 amin, Vec2 amax, Vec2 bmin, Vec2 bmax) {
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y;
}

class Camera;
class Renderer2D;

// Draw order across the world: layers in this order, back to front; within a
// layer by sortingOrder, then by scene order.
enum class SortingLayer { Background, Default, Foreground, Effects, UI };
std::span<const char* const> enumNames(SortingLayer);

// What the world renderer sorts and draws: sprite renderers and particle
// systems. It also tracks whether the thing is in the main camera's view and
// tells the object's components when that changes (onBecameVisible,
// onBecameInvisible), once per change, after the frame's late updates.
class Drawable : public Component {
public:
    static constexpr std::uint8_t kindMarkValue = 3;  // see Component::kindMark
    Drawable() { setKindMark(kindMarkValue); }

    SortingLayer sortingLayer = SortingLayer::Default;  // the draw layer, back to front as listed
    int sortingOrder = 0;  // higher draws later, on top

    // In the main camera's view. For a drawable whose object holds anything
    // besides drawables (something that may hear onBecameVisible), as at the
    // last check (false until the first one). On an object of nothing but
    // drawables (a fireball's sprite and embers, a backdrop's layers), whom
    // no one would tell, it is not checked each frame but worked out when
    // asked: a particle system's box needs its particles brought up to date.
    bool isVisible() const;

    // The world-space box this draws into; false when it draws nothing.
    virtual bool worldBounds(Vec2& min, Vec2& max) const = 0;
    // Whether that box overlaps the world-space box [min, max] (false when
    // it draws nothing): what the view's checks ask. The same answer as
    // worldBounds gives, told more cheaply where the drawable can.
    virtual bool overlapsBox(Vec2 min, Vec2 max) const;
    // Draws with `camera`'s mapping; the renderer has culled by worldBounds.
    virtual void draw(Renderer2D& renderer, const Camera& camera) = 0;

    // Engine-internal: the render system's visibility check.
    void updateVisibility(bool nowVisible);
    // Engine-internal: whether that check runs for this one every frame
    // (its object holds a component besides drawables). One that starts
    // being checked takes its visibility from the view as it is then.
    void setChecked(bool checked);
    bool checked() const { return checked_; }
    // In `camera`'s view (none: not), as the render system's check has it.
    bool inViewOf(const Camera* camera) const;

private:
    bool visible_ = false;
    bool checked_ = true;
};

}  // namespace engine
