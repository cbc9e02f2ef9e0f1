#pragma once
#include <functional>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "engine/render/Renderer2D.h"
#include "engine/scene/Reflect.h"

namespace engine {

class RectLayout;

// A viewport onto a larger content rectangle that the pointer drags
// (a press on a button inside it becomes a drag once the pointer has moved
// dragThreshold logical pixels; the button then does not click).
//
// Past the content's edges: Unrestricted lets it go, Clamped stops it, and
// Elastic lets it stretch with growing resistance and springs it back in
// `elasticity` seconds once released. After a release the content keeps
// gliding with the release velocity (inertia), which decays by
// decelerationRate per second (0.135: to 13.5 % in one second). A press
// stops a glide. Time is unscaled: a paused game still scrolls.
//
// normalizedPosition is (0, 0) with the content's bottom-left corner at the
// viewport's, (1, 1) with its top-right at the viewport's: vertical 1 is
// the top of a list. Content smaller than the viewport counts as the
// viewport's size, so it sits still at its pivot's side.
//
// Every change of position calls onValueChanged (each call with its own
// scene argument) and the code listeners with normalizedPosition. The
// viewport (else the scroll view's own rectangle) does not clip by itself;
// give it a RectMask.
class ScrollView : public Component {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    // Scene fields.
    Ref<RectLayout> content;   // the rectangle that moves; required for scrolling
    Ref<RectLayout> viewport;  // empty: this object's rectangle
    bool horizontal = true;    // may be dragged sideways
    bool vertical = true;      // may be dragged up and down
    MovementType movementType = MovementType::Elastic;  // what happens past the content's edges
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;      // keeps gliding after a release
    float decelerationRate = 0.135f;  // velocity kept after one second
    float dragThreshold = 10.0f;      // logical pixels
    std::vector<MethodCall> onValueChanged;  // called on every change of position

    void reflect(Reflector& r) override;
    void onDisable() override;

    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 n);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float n);
    void setVerticalNormalizedPosition(float n);

    // Content units (canvas units) per second.
    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    int addListener(std::function<void(Vec2)> listener);
    void removeListener(int id);
    void removeAllListeners();

    // The rubber band: how far content dragged `overStretch` past an edge of
    // a `viewSize` view shows (always less than viewSize).
    static float rubberDelta(float overStretch, float viewSize);

    // Engine-internal (the UI system).
    void beginDrag(Vec2 screen);
    void drag(Vec2 screen);
    void endDrag();
    void step(float unscaledDt);

private:
    struct Listener {
        int id;
        std::function<void(Vec2)> fn;
    };
    struct Bounds {
        Vec2 min, max;
        Vec2 size() const { return max - min; }
    };
    // Units: the content's parent space, where anchoredPosition lives.
    bool measure(Bounds& view, Bounds& contentBounds) const;
    Vec2 offsetFor(Vec2 delta) const;
    Vec2 unitsPerPixel() const;
    void setContentPosition(Vec2 anchored);
    void notify();

    std::vector<Listener> listeners_;
    int nextListener_ = 1;
    Vec2 velocity_{};
    bool dragging_ = false;
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    Vec2 prevPosition_{};
    bool hasPrev_ = false;
};

std::span<const char* const> enumNames(ScrollView::MovementType);

}  // namespace engine
