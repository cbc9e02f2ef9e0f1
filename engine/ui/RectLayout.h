#pragma once
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "engine/render/Renderer2D.h"

namespace engine {

class Canvas;
class Reflector;

// Where a block sits inside a rectangle: texts in their box, a grid's cells
// in the grid.
enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
std::span<const char* const> enumNames(Alignment);
// (0, 0.5 or 1 from the left, 0, 0.5 or 1 from the bottom): Upper is 1.
Vec2 alignmentFactor(Alignment a);

// The place and size of a UI object, relative to its parent's rectangle.
//
// Every UI object lives under a Canvas; the canvas is the root rectangle
// and covers the whole logical screen. A child's rectangle is found from
// its parent's in four steps:
//
//   1. The anchors pick a region of the parent, in fractions of its size
//      from its bottom-left corner: anchorMin [0, 0] and anchorMax [1, 1]
//      is all of it, [0.5, 0.5] twice is its centre point, [0, 1] twice is
//      its top-left corner, anchorMin [0, 0] and anchorMax [1, 0] its bottom
//      edge.
//   2. The size is the anchor region's size plus sizeDelta: with equal
//      anchors the size is sizeDelta; with stretched anchors sizeDelta grows
//      (or, negative, shrinks) the region.
//   3. The pivot is a point of the child's own rectangle, in fractions of
//      its size ([0.5, 0.5] its centre, [0, 1] its top-left corner). The
//      object's position is its pivot: scale applies about it.
//   4. anchoredPosition is the offset of the pivot from the anchor region's
//      matching point (the point of the region at the pivot's fractions).
//
// Units are canvas units: logical pixels of the 1920 x 1080 screen at a
// canvas scale of 1 (see Canvas for reference resolutions). y is up.
//
// The object's transform follows: each layout pass writes its local position
// (the pivot's offset from the parent's pivot). Code that moves the
// transform itself (an animation, a drag, a tile placed in code) is adopted:
// the next pass turns the new local position back into anchoredPosition, so
// the object stays where it was put. Because the canvas object stands at the
// screen's centre with the canvas scale, a UI object's world position is its
// pivot's place on the logical screen, in logical pixels from the
// bottom-left. A local scale shrinks or grows the drawn rectangle about the
// pivot; rotation is not drawn.
//
// An object under a canvas without a RectLayout keeps its transform and
// covers its parent's rectangle (moved by its own local position): a plain
// group.
//
// Example: a 300 x 90 button 40 pixels above the bottom centre, a title
// stretched along the top edge with 20 pixels of margin on each side, and a
// full-screen backdrop.
//
//   { "name": "Play", "components": [
//       { "type": "RectLayout", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
//         "pivot": [0.5, 0], "sizeDelta": [300, 90], "anchoredPosition": [0, 40] },
//       { "type": "Image", "sprite": "art/ui/button", "imageType": "Sliced" },
//       { "type": "Button", "onClick": [
//           { "target": "Menu", "component": "Menu", "method": "playGame" } ] } ] },
//   { "name": "Title", "components": [
//       { "type": "RectLayout", "anchorMin": [0, 1], "anchorMax": [1, 1],
//         "pivot": [0.5, 1], "sizeDelta": [-40, 120], "anchoredPosition": [0, -20] },
//       { "type": "Text", "text": "MOONWAKE", "font": "fonts/title", "fontSize": 96,
//         "alignment": "MiddleCenter" } ] },
//   { "name": "Backdrop", "components": [
//       { "type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 1],
//         "sizeDelta": [0, 0] },
//       { "type": "Image", "color": [0, 0, 0, 0.6] } ] }
class RectLayout : public Component {
public:
    // Scene fields.
    Vec2 anchorMin{0.5f, 0.5f};  // the anchor region's bottom-left, fractions of the parent's size
    Vec2 anchorMax{0.5f, 0.5f};  // the anchor region's top-right, fractions of the parent's size
    Vec2 pivot{0.5f, 0.5f};      // the point of this rectangle placed, fractions of its size
    Vec2 sizeDelta{100.0f, 100.0f};  // canvas units added to the anchor region's size
    Vec2 anchoredPosition{};  // canvas units from the anchor region's matching point to the pivot

    void reflect(Reflector& r) override;

    // The result of the last layout pass (the UI system runs one at the start
    // of each frame and before drawing; Canvas::forceUpdateCanvases() runs
    // one now). Local: canvas units, relative to the pivot, so x and y are
    // -pivot * size. Screen: logical pixels, bottom-left origin.
    const Rect& rect() const { return rect_; }
    const Rect& screenRect() const { return screen_; }
    Vec2 size() const { return {rect_.w, rect_.h}; }
    // The canvas this was last laid out under (null before the first pass).
    Canvas* canvas() const;
    // anchoredPosition as the last pass placed it: code that moves the
    // content of a scroll view between passes measures from here.
    Vec2 laidOutPosition() const { return laidOut_; }

    // Sets sizeDelta so that the size becomes `size` with the current anchors
    // and the parent's size from the last pass.
    void setSize(Vec2 size);

    // The arithmetic of one child, without a scene: `parent` is the parent's
    // local rectangle (its x, y are its bottom-left corner relative to its
    // pivot). Tests and the layout pass share it.
    struct Placement {
        Vec2 localPosition;  // the pivot, relative to the parent's pivot
        Rect rect;           // relative to the pivot
        Vec2 anchorPoint;    // the anchor region's point at the pivot
    };
    static Placement place(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                           Vec2 sizeDelta, Vec2 anchoredPosition);

    // Engine-internal (the UI system's layout pass). `driven`: a layout
    // group has just set anchoredPosition, so the transform is not adopted.
    Rect apply(const Rect& parent, bool driven);
    void setScreenRect(const Rect& r, Canvas* canvas);
    void setRect(const Rect& r) { rect_ = r; }

private:
    Rect rect_{-50, -50, 100, 100};
    Rect screen_{};
    Vec2 parentSize_{};
    Vec2 written_{};  // the local position the last pass wrote
    Vec2 lastAnchor_{};
    Vec2 laidOut_{};
    bool hasWritten_ = false;
    Ref<Canvas> canvas_;
};

}  // namespace engine
