#pragma once
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Vec.h"
#include "engine/render/Renderer2D.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectLayout.h"

namespace engine {

// Places its active children (those with a RectLayout) in equal cells, in
// child order: along startAxis first, from startCorner. constraint fixes the
// number of columns or rows (constraintCount); Flexible fits as many columns
// as the width holds. The cells as a block sit at childAlignment inside the
// padded rectangle. Each child's anchors, size and anchoredPosition are set
// by every layout pass, so a child moved in code snaps back into its cell.
//
// fitWidth / fitHeight resize this object to hold all the cells (padding
// included), which is what a scroll view's content wants: tiles added in
// code make the list longer.
class GridLayout : public Component {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;  // canvas units inside each edge
        void reflect(Reflector& r);
    };

    // Scene fields.
    Padding padding;                // space kept clear inside this rectangle's edges
    Vec2 cellSize{100.0f, 100.0f};  // canvas units, each child's size
    Vec2 spacing{};                 // canvas units between neighbouring cells, across and down
    Corner startCorner = Corner::UpperLeft;           // the corner the first child goes in
    Axis startAxis = Axis::Horizontal;                // the direction a row (or column) fills first
    Alignment childAlignment = Alignment::UpperLeft;  // the cells' place in the padded rectangle
    Constraint constraint = Constraint::Flexible;     // what fixes the number of columns or rows
    int constraintCount = 2;  // columns (FixedColumnCount) or rows (FixedRowCount)
    bool fitWidth = false;    // sets this object's width to hold all the cells
    bool fitHeight = false;   // sets this object's height to hold all the cells

    void reflect(Reflector& r) override;

    // Columns and rows for `count` cells in a rectangle `width` wide.
    void gridSize(int count, float width, int& columns, int& rows) const;
    // The rectangle of cell `index` (of `count`) inside `rect` (local, any
    // origin), as a rect with a bottom-left origin, y up.
    Rect cellRect(int index, int count, const Rect& rect) const;
    // The size that holds `count` cells, padding included.
    Vec2 preferredSize(int count, float width) const;

    // Engine-internal (the layout pass): before this object is placed, the
    // fit; after, the children.
    void fit(RectLayout& self, const Rect& parent);
    void arrange(const Rect& ownLocal);
};

std::span<const char* const> enumNames(GridLayout::Corner);
std::span<const char* const> enumNames(GridLayout::Axis);
std::span<const char* const> enumNames(GridLayout::Constraint);

}  // namespace engine
