#pragma once
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Vec.h"
#include "engine/render/Renderer2D.h"

namespace engine {

class Reflector;

// The root of a tree of UI widgets, drawn over the world (and over a playing
// video) on the logical screen. Canvases draw in ascending sortingOrder
// (equal orders in the order they were first enabled); within a canvas a
// parent draws before its children and earlier siblings before later ones.
// A pointer meets them the other way round: the highest canvas first, and
// in it the widget drawn last. An inactive object or a disabled Canvas
// hides the whole tree.
//
// The canvas covers the screen. Its widgets are laid out in canvas units:
// with ScaleWithScreenSize the screen measures referenceResolution scaled to
// fit, matchWidthOrHeight blending (in log space) between matching the
// width (0) and the height (1); with ConstantPixelSize one canvas unit is
// scaleFactor logical pixels. The default reference, 1920 x 1080, is the
// logical screen itself: one unit, one logical pixel.
//
// A Canvas under another canvas is a plain part of its parent's tree: its
// sortingOrder and scaling are not used, though disabling it still hides
// its part.
//
// The first canvas of a world creates the UiSystem, which lays out, draws and
// routes the pointer. The canvas object's transform is managed: it stands
// at the screen's centre with the canvas scale, so widget positions are
// logical screen pixels.
class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    // Scene fields.
    int sortingOrder = 0;  // higher canvases draw later, on top, and meet the pointer first
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;  // how canvas units map to the screen
    Vec2 referenceResolution{1920.0f,
                             1080.0f};  // ScaleWithScreenSize: the screen's size in canvas units
    float matchWidthOrHeight = 0.0f;  // 0 width .. 1 height
    float scaleFactor = 1.0f;         // ConstantPixelSize only
    bool raycasts = true;             // false: the pointer passes through this canvas

    void reflect(Reflector& r) override;
    void onCreate() override;
    void onEnable() override;

    // Logical pixels per canvas unit.
    float scale() const;
    static float scaleFor(ScaleMode mode, Vec2 referenceResolution, float matchWidthOrHeight,
                          float scaleFactor, Vec2 screen);
    // The canvas's own rectangle in canvas units, centred on its object.
    Rect localRect() const;
    // No Canvas above it: it draws and sorts on its own.
    bool isRoot() const;
    // Drawn (and reachable by the pointer) now: root, enabled, active.
    bool isShown() const { return isActiveAndEnabled() && isRoot(); }

    // Runs a layout pass of the current world's UI now, so that rect() and
    // screenRect() of every widget reflect changes made this frame.
    static void forceUpdateCanvases();
};

std::span<const char* const> enumNames(Canvas::ScaleMode);

}  // namespace engine
