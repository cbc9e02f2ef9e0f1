/*
 * Turns anchors, pivot, size and offset into a child's rectangle and keeps its transform in step.
 * place() does the arithmetic; apply() runs it for one layout pass, writes the local position and
 * remembers what it wrote, so the next pass can tell whether other code moved the transform.
 * setSize() relies on the parent size that apply() stored.
 */
#include "engine/ui/RectLayout.h"

#include <array>

#include "engine/core/Object.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
constexpr std::array<const char*, 9> kAlignmentNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                     "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                     "LowerLeft",  "LowerCenter",  "LowerRight"};
}  // namespace

std::span<const char* const> enumNames(Alignment) { return kAlignmentNames; }

Vec2 alignmentFactor(Alignment a) {
    const int i = static_cast<int>(a);
    // Relies on the enum's order, three per row from the top, and on integer division: MiddleRight
    // is 5, so 5 % 3 = 2 gives x = 1 and 5 / 3 = 1 gives y = 0.5.
    return {(i % 3) * 0.5f, 1.0f - (i / 3) * 0.5f};
}

void RectLayout::reflect(Reflector& r) {
    field(r, "anchorMin", anchorMin);
    field(r, "anchorMax", anchorMax);
    field(r, "pivot", pivot);
    field(r, "sizeDelta", sizeDelta);
    field(r, "anchoredPosition", anchoredPosition);
}

RectLayout::Placement RectLayout::place(const Rect& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot,
                                        Vec2 sizeDelta, Vec2 anchoredPosition) {
    Placement p;
    // A parent 1920 wide with x anchors 0 and 1 and sizeDelta.x = -40 gives a width of 1880.
    const Vec2 size{parent.w * (aMax.x - aMin.x) + sizeDelta.x,
                    parent.h * (aMax.y - aMin.y) + sizeDelta.y};
    p.anchorPoint = {parent.x + parent.w * (aMin.x + (aMax.x - aMin.x) * pivot.x),
                     parent.y + parent.h * (aMin.y + (aMax.y - aMin.y) * pivot.y)};
    p.localPosition = p.anchorPoint + anchoredPosition;
    p.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return p;
}

Rect RectLayout::apply(const Rect& parent, bool driven) {
    Transform& t = transform();
    const Vec3 lp = t.localPosition();
    Placement p = place(parent, anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition);
    // Someone moved the transform since the last pass: keep the object where
    // it was put, relative to the anchor point it was measured from.
    if (hasWritten_ && !driven && (lp.x != written_.x || lp.y != written_.y)) {
        // Measured from the old anchor point, since the parent may have changed size since; the
        // line after places it from the new one.
        anchoredPosition = Vec2{lp.x, lp.y} - lastAnchor_;
        p.localPosition = p.anchorPoint + anchoredPosition;
    }
    if (lp.x != p.localPosition.x || lp.y != p.localPosition.y)
        t.setLocalPosition({p.localPosition.x, p.localPosition.y, lp.z});
    written_ = p.localPosition;
    lastAnchor_ = p.anchorPoint;
    hasWritten_ = true;
    parentSize_ = {parent.w, parent.h};
    laidOut_ = anchoredPosition;
    rect_ = p.rect;
    return rect_;
}

Canvas* RectLayout::canvas() const { return canvas_.get(); }

void RectLayout::setScreenRect(const Rect& r, Canvas* canvas) {
    screen_ = r;
    if (canvas_.get() != canvas) canvas_ = canvas;
}

void RectLayout::setSize(Vec2 size) {
    // The size formula of place() solved for sizeDelta.
    sizeDelta = {size.x - parentSize_.x * (anchorMax.x - anchorMin.x),
                 size.y - parentSize_.y * (anchorMax.y - anchorMin.y)};
    rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

}  // namespace engine
