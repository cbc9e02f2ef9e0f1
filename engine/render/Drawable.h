#pragma once
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Vec.h"

namespace engine {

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

    // In the main camera's view at the last check (false until the first one).
    bool isVisible() const { return visible_; }

    // The world-space box this draws into; false when it draws nothing.
    virtual bool worldBounds(Vec2& min, Vec2& max) const = 0;
    // Draws with `camera`'s mapping; the renderer has culled by worldBounds.
    virtual void draw(Renderer2D& renderer, const Camera& camera) = 0;

    // Engine-internal: the render system's visibility check.
    void updateVisibility(bool nowVisible);

private:
    bool visible_ = false;
};

}  // namespace engine
