/*
 * Moves a content rectangle by changing its anchoredPosition, from drags, glides, springs or code.
 * These paths meet in setContentPosition(), which holds locked axes still and notifies on a real
 * change. measure() puts view and content into the same units, and offsetFor() derives from it how
 * far the content must move back to cover the view. A drag runs beginDrag(), drag() and endDrag(),
 * while step() tracks the drag's velocity and, once released, spends it on the glide or spring.
 */
#include "engine/ui/ScrollView.h"

#include <array>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiLog.h"

namespace engine {

namespace {
constexpr std::array<const char*, 3> kMovementNames{"Unrestricted", "Elastic", "Clamped"};
// Below this speed (content units per second) a glide or a spring stops.
constexpr float kRestSpeed = 1.0f;

// Returns a reference, so the per-axis loops can write x or y through an index.
float& axis(Vec2& v, int a) { return a == 0 ? v.x : v.y; }
float axis(const Vec2& v, int a) { return a == 0 ? v.x : v.y; }
}  // namespace

std::span<const char* const> enumNames(ScrollView::MovementType) { return kMovementNames; }

void ScrollView::reflect(Reflector& r) {
    field(r, "content", content);
    field(r, "viewport", viewport);
    field(r, "horizontal", horizontal);
    field(r, "vertical", vertical);
    field(r, "movementType", movementType);
    field(r, "elasticity", elasticity);
    field(r, "inertia", inertia);
    field(r, "decelerationRate", decelerationRate);
    field(r, "dragThreshold", dragThreshold);
    field(r, "onValueChanged", onValueChanged);
}

// Without this, a drag or glide cut off by disabling would carry on when the view is enabled
// again.
void ScrollView::onDisable() {
    dragging_ = false;
    velocity_ = {};
}

float ScrollView::rubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // The factor 1 - 1 / pulled nears 1 but stays below it, so resistance grows with the pull.
    // With overStretch 100 and viewSize 400, pulled is 1.1375 and the result about 48; -100 gives
    // about -48.
    const float pulled = std::fabs(overStretch) * 0.55f / viewSize + 1.0f;
    return (1.0f - 1.0f / pulled) * viewSize * (overStretch < 0.0f ? -1.0f : 1.0f);
}

Vec2 ScrollView::unitsPerPixel() const {
    const RectLayout* c = content.get();
    Object* parent = c ? c->object().parent() : nullptr;
    if (!parent) return {1, 1};
    const Vec3 s = parent->transform().lossyScale();
    // Screen rectangles are in pixels but anchoredPosition is in the parent's space, so the
    // parent's scale is divided out: at scale 2, one pixel is 0.5 units. A zero scale falls back
    // to 1 to avoid dividing by zero.
    return {s.x != 0.0f ? 1.0f / std::fabs(s.x) : 1.0f, s.y != 0.0f ? 1.0f / std::fabs(s.y) : 1.0f};
}

bool ScrollView::measure(Bounds& view, Bounds& cb) const {
    const RectLayout* c = content.get();
    if (!c) return false;
    Rect vr;
    if (const RectLayout* v = viewport.get())
        vr = v->screenRect();
    else if (const auto* own = object().getComponent<RectLayout>())
        vr = own->screenRect();
    else
        return false;
    const Vec2 upp = unitsPerPixel();
    view.min = {vr.x * upp.x, vr.y * upp.y};
    view.max = {(vr.x + vr.w) * upp.x, (vr.y + vr.h) * upp.y};
    const Rect& cr = c->screenRect();
    // The screen rectangle dates from the last layout pass. Adding the movement since then keeps
    // several moves between two passes from being measured against a stale place.
    const Vec2 moved = c->anchoredPosition - c->laidOutPosition();
    cb.min = Vec2{cr.x * upp.x, cr.y * upp.y} + moved;
    cb.max = Vec2{(cr.x + cr.w) * upp.x, (cr.y + cr.h) * upp.y} + moved;
    // Content smaller than the view is treated as the view's size, grown
    // about its pivot, so that it rests against the side its pivot names.
    for (int a = 0; a < 2; ++a) {
        const float diff = axis(view.size(), a) - axis(cb.size(), a);
        if (diff > 0.0f) {
            // With a view of 400, content of 100 and pivot 1, min drops by 300 and max stays, so
            // the content rests against the top or right. Afterwards the content is at least as
            // large as the view on both axes.
            const float p = axis(c->pivot, a);
            axis(cb.min, a) -= diff * p;
            axis(cb.max, a) += diff * (1.0f - p);
        }
    }
    return true;
}

// The correction needed if the content were first moved by `delta`; a zero delta checks where it
// is now. It stays zero for Unrestricted movement, for a locked axis and when nothing can be
// measured.
Vec2 ScrollView::offsetFor(Vec2 delta) const {
    Vec2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds view, cb;
    if (!measure(view, cb)) return offset;
    cb.min += delta;
    cb.max += delta;
    const bool on[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!on[a]) continue;
        // A gap at the low edge: content starting at 30 in a view starting at 0 gives -30. Both
        // edges cannot gap at once, because measure() makes the content no smaller than the view.
        if (axis(cb.min, a) > axis(view.min, a))
            axis(offset, a) = axis(view.min, a) - axis(cb.min, a);
        else if (axis(cb.max, a) < axis(view.max, a))
            axis(offset, a) = axis(view.max, a) - axis(cb.max, a);
    }
    return offset;
}

void ScrollView::setContentPosition(Vec2 p) {
    RectLayout* c = content.get();
    if (!c) return;
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    if (p.x == c->anchoredPosition.x && p.y == c->anchoredPosition.y) return;
    c->anchoredPosition = p;
    notify();
}

void ScrollView::notify() {
    // A call may destroy this view or change its lists, so the loops run over copies and `self` is
    // checked after each scene call. The listener loop touches only locals.
    Ref<ScrollView> self = this;
    const Vec2 n = normalizedPosition();
    const std::vector<MethodCall> calls = onValueChanged;
    const std::vector<Listener> listeners = listeners_;
    for (const MethodCall& call : calls) {
        std::string error;
        if (!invoke(call, &error))
            ui_log::warnOnce("scroll view \"" + object().name() + "\": " + error);
        if (!self) return;
    }
    for (const Listener& l : listeners)
        if (l.fn) l.fn(n);
}

Vec2 ScrollView::normalizedPosition() const {
    Bounds view, cb;
    if (!measure(view, cb)) return {};
    Vec2 n{};
    for (int a = 0; a < 2; ++a) {
        const float hidden = axis(cb.size(), a) - axis(view.size(), a);
        // Nothing is hidden, so a division would be by about zero. Otherwise content of 1000 in a
        // view of 400 hides 600, and a bottom edge 300 below the view's gives 0.5.
        if (hidden <= 0.001f)
            axis(n, a) = axis(view.min, a) > axis(cb.min, a) + 0.001f ? 1.0f : 0.0f;
        else
            axis(n, a) = (axis(view.min, a) - axis(cb.min, a)) / hidden;
    }
    return n;
}

void ScrollView::setNormalizedPosition(Vec2 n) {
    setHorizontalNormalizedPosition(n.x);
    setVerticalNormalizedPosition(n.y);
}

void ScrollView::setHorizontalNormalizedPosition(float n) {
    Bounds view, cb;
    RectLayout* c = content.get();
    if (!c || !measure(view, cb)) return;
    const float hidden = cb.size().x - view.size().x;
    // normalizedPosition() solved for the content's lower edge: `n` times the hidden length below
    // the view's edge. `n` is not clamped, so values outside 0 to 1 place the content past an
    // edge.
    const float delta = (view.min.x - n * hidden) - cb.min.x;
    if (std::fabs(delta) <= 0.01f) return;
    // A glide still running would carry the content away from the place just set.
    velocity_.x = 0.0f;
    const bool was = horizontal;
    horizontal = true;  // code may place an axis the pointer may not drag
    setContentPosition({c->anchoredPosition.x + delta, c->anchoredPosition.y});
    horizontal = was;
}

void ScrollView::setVerticalNormalizedPosition(float n) {
    Bounds view, cb;
    RectLayout* c = content.get();
    if (!c || !measure(view, cb)) return;
    const float hidden = cb.size().y - view.size().y;
    const float delta = (view.min.y - n * hidden) - cb.min.y;
    if (std::fabs(delta) <= 0.01f) return;
    velocity_.y = 0.0f;
    const bool was = vertical;
    // setContentPosition() would otherwise put a locked axis back to its current value.
    vertical = true;
    setContentPosition({c->anchoredPosition.x, c->anchoredPosition.y + delta});
    vertical = was;
}

int ScrollView::addListener(std::function<void(Vec2)> listener) {
    const int id = nextListener_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void ScrollView::removeListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void ScrollView::removeAllListeners() { listeners_.clear(); }

void ScrollView::beginDrag(Vec2 screen) {
    RectLayout* c = content.get();
    if (!c) return;
    dragging_ = true;
    pointerStart_ = screen;
    contentStart_ = c->anchoredPosition;
}

void ScrollView::drag(Vec2 screen) {
    RectLayout* c = content.get();
    if (!dragging_ || !c) return;
    const Vec2 upp = unitsPerPixel();
    const Vec2 moved = screen - pointerStart_;
    // Taken from the drag's start rather than added up per move, so resistance or clamping on the
    // way leaves no drift when the pointer comes back.
    Vec2 pos = contentStart_ + Vec2{moved.x * upp.x, moved.y * upp.y};
    if (!horizontal) pos.x = c->anchoredPosition.x;
    if (!vertical) pos.y = c->anchoredPosition.y;
    const Vec2 offset = offsetFor(pos - c->anchoredPosition);
    pos += offset;
    if (movementType == MovementType::Elastic) {
        Bounds view, cb;
        if (measure(view, cb)) {
            // `pos` is at the edge by now, and this gives part of the overshoot back. Pulled 100
            // past the edge of a 400 view, offset is -100, rubberDelta() returns about -48, and
            // the content shows 48 past the edge.
            if (offset.x != 0.0f) pos.x -= rubberDelta(offset.x, view.size().x);
            if (offset.y != 0.0f) pos.y -= rubberDelta(offset.y, view.size().y);
        }
    }
    setContentPosition(pos);
}

void ScrollView::endDrag() { dragging_ = false; }

void ScrollView::step(float dt) {
    RectLayout* c = content.get();
    if (!c) return;
    if (!hasPrev_) {
        // Starts from the current position, so the first velocity sample does not count the
        // distance from the origin as movement.
        prevPosition_ = c->anchoredPosition;
        hasPrev_ = true;
    }
    // The velocity sample below divides by dt.
    if (dt <= 0.0f) return;
    const Vec2 offset = offsetFor({});
    if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
        Vec2 pos = c->anchoredPosition;
        for (int a = 0; a < 2; ++a) {
            float& v = axis(velocity_, a);
            if (movementType == MovementType::Elastic && axis(offset, a) != 0.0f) {
                const float from = axis(pos, a);
                axis(pos, a) =
                    smoothDamp(from, from + axis(offset, a), v, elasticity, INFINITY, dt);
                if (std::fabs(v) < kRestSpeed) v = 0.0f;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135, two
                // steps of half a second keep about 0.367 each, which multiplies to 0.135.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < kRestSpeed) v = 0.0f;
                axis(pos, a) += v * dt;
            } else {
                v = 0.0f;
            }
        }
        // The glide may have overrun an edge in this step; the excess is taken off before the
        // position is set and listeners hear of it.
        if (movementType == MovementType::Clamped) pos += offsetFor(pos - c->anchoredPosition);
        setContentPosition(pos);
    }
    if (dragging_ && inertia) {
        const Vec2 now = (c->anchoredPosition - prevPosition_) / dt;
        // Blends samples instead of taking the last one, so a single uneven frame does not decide
        // the release speed. At dt = 0.02 the new sample weighs 0.2, and a pointer held still lets
        // the velocity fade.
        velocity_ = lerp(velocity_, now, dt * 10.0f);
    }
    prevPosition_ = c->anchoredPosition;
}

}  // namespace engine
