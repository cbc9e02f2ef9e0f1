/*
 * Turns a number of children and a rectangle into columns and rows, then into cells, then into
 * child placements. gridSize decides the shape, and both cellRect and preferredSize build on it,
 * so the size that fit asks for agrees with the cells that arrange hands out. fit must run before
 * this object is placed and arrange after, with the final rectangle. Y points up, so rows are
 * counted down from the top edge.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

namespace {
// These names stand in the order of the enumerators and must keep to it when one is added.
constexpr std::array<const char*, 4> kCornerNames{"UpperLeft", "UpperRight", "LowerLeft",
                                                  "LowerRight"};
constexpr std::array<const char*, 2> kAxisNames{"Horizontal", "Vertical"};
constexpr std::array<const char*, 3> kConstraintNames{"Flexible", "FixedColumnCount",
                                                      "FixedRowCount"};

// Rounds up: 7 cells in 3 columns need (7 + 2) / 3 = 3 rows.
int ceilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

std::vector<RectLayout*> laidOutChildren(const Object& o) {
    std::vector<RectLayout*> out;
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        Object* c = o.child(i);
        // A child that is inactive or about to be destroyed takes no cell, so those after it move
        // up.
        if (!c->activeSelf() || c->destroyPending()) continue;
        if (auto* rl = c->getComponent<RectLayout>()) out.push_back(rl);
    }
    return out;
}
}  // namespace

std::span<const char* const> enumNames(GridLayout::Corner) { return kCornerNames; }
std::span<const char* const> enumNames(GridLayout::Axis) { return kAxisNames; }
std::span<const char* const> enumNames(GridLayout::Constraint) { return kConstraintNames; }

void GridLayout::Padding::reflect(Reflector& r) {
    field(r, "left", left);
    field(r, "right", right);
    field(r, "top", top);
    field(r, "bottom", bottom);
}

void GridLayout::reflect(Reflector& r) {
    field(r, "padding", padding);
    field(r, "cellSize", cellSize);
    field(r, "spacing", spacing);
    field(r, "startCorner", startCorner);
    field(r, "startAxis", startAxis);
    field(r, "childAlignment", childAlignment);
    field(r, "constraint", constraint);
    field(r, "constraintCount", constraintCount);
    field(r, "fitWidth", fitWidth);
    field(r, "fitHeight", fitHeight);
}

void GridLayout::gridSize(int count, float width, int& columns, int& rows) const {
    count = std::max(0, count);
    switch (constraint) {
        case Constraint::FixedColumnCount:
            // A count below 1 is taken as 1, which keeps the divisions here and in cellRect from
            // meeting zero.
            columns = std::max(1, constraintCount);
            rows = ceilDiv(count, columns);
            return;
        case Constraint::FixedRowCount:
            rows = std::max(1, constraintCount);
            columns = ceilDiv(count, rows);
            return;
        case Constraint::Flexible: {
            // n columns need n cells and n - 1 gaps, so one extra gap on the inner width allows a
            // plain division: cells of 100 with gaps of 10 in 320 give 330 / 110 = 3. The small
            // addition keeps an exact fit from rounding down to 2.
            const float inner = width - padding.left - padding.right;
            const float step = cellSize.x + spacing.x;
            columns =
                step > 0.0f ? static_cast<int>(std::floor((inner + spacing.x + 0.001f) / step)) : 1;
            columns = std::max(1, columns);
            rows = ceilDiv(count, columns);
            return;
        }
    }
}

Rect GridLayout::cellRect(int index, int count, const Rect& rect) const {
    int columns = 1, rows = 1;
    gridSize(count, rect.w, columns, rows);
    // Alignment and mirroring work on the columns in use: 2 children in 5 fixed columns form a
    // block 2 wide.
    const int usedColumns = std::max(1, std::min(columns, count));
    const int usedRows = std::max(1, std::min(rows, count));
    int x, y;
    // Horizontal fills a row first: with 3 columns, index 4 is column 1, row 1. Vertical fills a
    // column first: with 2 rows, index 3 is column 1, row 1.
    if (startAxis == Axis::Horizontal) {
        x = index % std::max(1, columns);
        y = index / std::max(1, columns);
    } else {
        y = index % std::max(1, rows);
        x = index / std::max(1, rows);
    }
    // Mirrors the position inside the block: column 0 of 3 becomes column 2.
    if (startCorner == Corner::UpperRight || startCorner == Corner::LowerRight)
        x = usedColumns - 1 - x;
    if (startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight) y = usedRows - 1 - y;

    const float blockW = usedColumns * cellSize.x + (usedColumns - 1) * spacing.x;
    const float blockH = usedRows * cellSize.y + (usedRows - 1) * spacing.y;
    // Negative when the cells do not fit, and the block then extends beyond the padding. Factor 0
    // means left or bottom and 1 right or top, hence 1 - a.y when measuring down from the top.
    const float freeW = rect.w - padding.left - padding.right - blockW;
    const float freeH = rect.h - padding.top - padding.bottom - blockH;
    const Vec2 a = alignmentFactor(childAlignment);
    const float left = rect.x + padding.left + freeW * a.x + x * (cellSize.x + spacing.x);
    const float top =
        rect.y + rect.h - padding.top - freeH * (1.0f - a.y) - y * (cellSize.y + spacing.y);
    return {left, top - cellSize.y, cellSize.x, cellSize.y};
}

Vec2 GridLayout::preferredSize(int count, float width) const {
    int columns = 1, rows = 1;
    gridSize(count, width, columns, rows);
    // A fixed count keeps its full size even if the children fill less of it; the free direction
    // shrinks to what is used.
    if (constraint != Constraint::FixedColumnCount) columns = std::max(1, std::min(columns, count));
    if (constraint != Constraint::FixedRowCount) rows = std::min(rows, count);
    auto span = [](int n, float cell, float gap) {
        return n > 0 ? n * cell + (n - 1) * gap : 0.0f;
    };
    return {padding.left + padding.right + span(columns, cellSize.x, spacing.x),
            padding.top + padding.bottom + span(rows, cellSize.y, spacing.y)};
}

void GridLayout::fit(RectLayout& self, const Rect& parent) {
    if (!fitWidth && !fitHeight) return;
    const int count = static_cast<int>(laidOutChildren(object()).size());
    // Placed with its current values just to learn the width, from which a Flexible grid gets its
    // columns.
    const RectLayout::Placement now = RectLayout::place(
        parent, self.anchorMin, self.anchorMax, self.pivot, self.sizeDelta, self.anchoredPosition);
    const Vec2 want = preferredSize(count, now.rect.w);
    // sizeDelta is added to the span between the anchors, so that span is taken off: in a parent
    // 400 wide with anchors 0 and 1, a wanted 330 gives -70.
    if (fitWidth) self.sizeDelta.x = want.x - parent.w * (self.anchorMax.x - self.anchorMin.x);
    if (fitHeight) self.sizeDelta.y = want.y - parent.h * (self.anchorMax.y - self.anchorMin.y);
}

void GridLayout::arrange(const Rect& ownLocal) {
    const std::vector<RectLayout*> children = laidOutChildren(object());
    const int count = static_cast<int>(children.size());
    const Vec2 topLeft{ownLocal.x, ownLocal.y + ownLocal.h};
    for (int i = 0; i < count; ++i) {
        RectLayout& c = *children[static_cast<std::size_t>(i)];
        const Rect cell = cellRect(i, count, ownLocal);
        // With both anchors at the upper left, anchoredPosition runs from that corner to the
        // child's pivot. Without padding, a first cell of 100 x 100 and a centred pivot give (50,
        // -50).
        c.anchorMin = c.anchorMax = {0.0f, 1.0f};
        c.sizeDelta = cellSize;
        c.anchoredPosition =
            Vec2{cell.x + c.pivot.x * cell.w, cell.y + c.pivot.y * cell.h} - topLeft;
    }
}

}  // namespace engine
