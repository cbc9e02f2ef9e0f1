/*
 * Maps a pointer position along a track to a value, and the value back to the anchors of the fill
 * and handle. pointerDown() records where the handle was grabbed and continues into pointerDrag(),
 * which goes through normalizedAt() and setNormalizedValue() to setValue(). There the value is
 * clamped, the visuals are updated and, if asked for, scene calls and then listeners are told.
 */
#include "engine/ui/Slider.h"

#include <array>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiLog.h"

namespace engine {

namespace {
constexpr std::array<const char*, 4> kDirectionNames{"LeftToRight", "RightToLeft", "BottomToTop",
                                                     "TopToBottom"};

// Anchors are fractions of the parent's rectangle, so measuring the pointer against that same
// rectangle makes the handle land under it. Without a parent RectLayout the part's own rectangle
// serves.
Rect parentRect(const RectLayout& r) {
    if (Object* p = r.object().parent())
        if (auto* pr = p->getComponent<RectLayout>()) return pr->screenRect();
    return r.screenRect();
}
}  // namespace

std::span<const char* const> enumNames(Slider::Direction) { return kDirectionNames; }

void Slider::reflect(Reflector& r) {
    field(r, "interactable", interactable);
    field(r, "fillRect", fillRect);
    field(r, "handleRect", handleRect);
    field(r, "direction", direction);
    field(r, "minValue", minValue);
    field(r, "maxValue", maxValue);
    field(r, "wholeNumbers", wholeNumbers);
    field(r, "value", value);
    field(r, "onValueChanged", onValueChanged);
}

void Slider::onCreate() {
    // Brings the scene's value into range without notifying anyone.
    value = clampValue(value);
    updateVisuals();
}

float Slider::clampValue(float v) const {
    // Sorted, so a range written backwards (minValue 10, maxValue 0) still clamps to 0 to 10.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    // Also holds for a backwards range, as both differences change sign: from 10 to 0, a value of
    // 8 gives 0.2.
    return clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float n, bool notify) {
    setValue(minValue + (maxValue - minValue) * clamp01(n), notify);
}

void Slider::setValue(float v, bool notify) {
    const float nv = clampValue(v);
    // Compared after clamping and rounding, so dragging on past the track's end, or within one
    // whole number, stays silent.
    if (nv == value) return;
    value = nv;
    updateVisuals();
    if (!notify) return;
    // A scene call may destroy the slider or edit its lists, hence the copies and the check of
    // `self` after each call.
    Ref<Slider> self = this;
    const std::vector<MethodCall> calls = onValueChanged;
    const std::vector<Listener> listeners = listeners_;
    for (MethodCall call : calls) {
        // `call` is a copy, so the value filled in here does not stick to the scene's own entry.
        if (std::holds_alternative<std::monostate>(call.argument)) call.argument = nv;
        std::string error;
        if (!invoke(call, &error)) ui_log::warnOnce("slider \"" + object().name() + "\": " + error);
        if (!self) return;
    }
    for (const Listener& l : listeners)
        if (l.fn) l.fn(nv);
}

int Slider::addListener(std::function<void(float)> listener) {
    const int id = nextListener_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Slider::removeListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Slider::removeAllListeners() { listeners_.clear(); }

float Slider::normalizedAt(Vec2 p, const Rect& track, Direction d) {
    const bool horizontal = d == Direction::LeftToRight || d == Direction::RightToLeft;
    const float size = horizontal ? track.w : track.h;
    if (size <= 0.0f) return 0.0f;
    float n = horizontal ? (p.x - track.x) / size : (p.y - track.y) / size;
    n = clamp01(n);
    // The fraction so far runs from the left or bottom. On a track at x = 100, 200 wide, a press
    // at 150 gives 0.25, which RightToLeft turns into 0.75.
    if (d == Direction::RightToLeft || d == Direction::TopToBottom) n = 1.0f - n;
    return n;
}

Rect Slider::trackRect() const {
    if (RectLayout* h = handleRect.get()) return parentRect(*h);
    if (RectLayout* f = fillRect.get()) return parentRect(*f);
    if (auto* own = object().getComponent<RectLayout>()) return own->screenRect();
    return {};
}

void Slider::pointerDown(Vec2 screen) {
    if (!isInteractable()) return;
    grabOffset_ = {};
    if (RectLayout* h = handleRect.get()) {
        const Rect& hr = h->screenRect();
        // A press 6 pixels right of the handle's centre stores 6, which pointerDrag() subtracts
        // again, so the handle does not jump. A press elsewhere keeps a zero offset and moves the
        // handle there at once.
        if (h->object().activeInHierarchy() && hr.contains(screen))
            grabOffset_ = screen - Vec2{hr.x + hr.w * 0.5f, hr.y + hr.h * 0.5f};
    }
    pointerDrag(screen);
}

void Slider::pointerDrag(Vec2 screen) {
    if (!isInteractable()) return;
    setNormalizedValue(normalizedAt(screen - grabOffset_, trackRect(), direction));
}

void Slider::updateVisuals() {
    const float n = normalizedValue();
    // `at` is measured from the left or bottom. RightToLeft at 0.3 gives 0.7, and the fill then
    // spans 0.7 to 1.
    const float at = reversed() ? 1.0f - n : n;
    if (RectLayout* f = fillRect.get()) {
        f->anchorMin = {0, 0};
        f->anchorMax = {1, 1};
        if (horizontal()) {
            if (reversed())
                f->anchorMin.x = at;
            else
                f->anchorMax.x = at;
        } else {
            if (reversed())
                f->anchorMin.y = at;
            else
                f->anchorMax.y = at;
        }
    }
    if (RectLayout* h = handleRect.get()) {
        // Stretched across the track, but both anchors meet at `at` along it, so there the
        // handle's length is its sizeDelta alone.
        h->anchorMin = {0, 0};
        h->anchorMax = {1, 1};
        if (horizontal())
            h->anchorMin.x = h->anchorMax.x = at;
        else
            h->anchorMin.y = h->anchorMax.y = at;
    }
}

}  // namespace engine
