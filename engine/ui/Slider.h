#pragma once
#include <functional>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer2D.h"
#include "engine/scene/Reflect.h"

namespace engine {

class RectLayout;

// A value between minValue and maxValue, set by pressing or dragging along
// the track. The track is the handle's parent rectangle (else the fill's
// parent, else the slider's own); a press on the handle keeps the handle
// under the finger instead of jumping. fillRect is stretched from the start
// of the track to the value and handleRect is anchored at the value.
//
// Each change of the value calls onValueChanged, then the code listeners.
// A scene call that names no argument gets the new value as its float
// argument (a volume slider bound to setVolume(float)); a call with an
// argument keeps it.
class Slider : public Component {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    // Scene fields. Writing `value` directly moves the handle at the next
    // layout pass but tells nobody; setValue() notifies.
    bool interactable = true;    // false: presses and drags do nothing
    Ref<RectLayout> fillRect;    // stretched from the track's start to the value; may be empty
    Ref<RectLayout> handleRect;  // anchored at the value; may be empty
    Direction direction = Direction::LeftToRight;  // the way the value grows along the track
    float minValue = 0.0f;                         // the value at the track's start
    float maxValue = 1.0f;                         // the value at the track's end
    bool wholeNumbers = false;                     // rounds the value to whole numbers
    float value = 0.0f;                            // the value the slider starts at
    std::vector<MethodCall> onValueChanged;        // called on every change of the value

    void reflect(Reflector& r) override;
    void onCreate() override;

    float getValue() const { return value; }
    // Clamped (and rounded with wholeNumbers); listeners hear of a change
    // only when `notify` and the value actually changed.
    void setValue(float v, bool notify = true);
    void setValueWithoutNotify(float v) { setValue(v, false); }
    float normalizedValue() const;
    void setNormalizedValue(float n, bool notify = true);

    int addListener(std::function<void(float)> listener);
    void removeListener(int id);
    void removeAllListeners();

    bool isInteractable() const { return interactable && isActiveAndEnabled(); }

    // The value at a screen point, for a track rectangle in logical pixels.
    static float normalizedAt(Vec2 screen, const Rect& track, Direction d);

    // Engine-internal (the UI system).
    void pointerDown(Vec2 screen);
    void pointerDrag(Vec2 screen);
    void updateVisuals();

private:
    struct Listener {
        int id;
        std::function<void(float)> fn;
    };
    float clampValue(float v) const;
    Rect trackRect() const;
    bool horizontal() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    }
    bool reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }

    std::vector<Listener> listeners_;
    int nextListener_ = 1;
    Vec2 grabOffset_{};
};

std::span<const char* const> enumNames(Slider::Direction);

}  // namespace engine
