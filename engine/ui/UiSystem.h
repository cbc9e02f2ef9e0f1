#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "engine/core/World.h"
#include "engine/render/Renderer2D.h"
#include "engine/ui/FocusNavigation.h"

namespace engine {

class Button;
class Canvas;
class Component;
class Graphic;
class GridLayout;
class Input;
class Object;
class RectLayout;
class RenderSystem;
class ScrollView;
class Slider;

// Lays out, draws and routes the pointer for every canvas of a world. The
// first Canvas creates it (world.ensureSystem<UiSystem>()).
//
// Each frame, at the start (after Input has taken the frame's touches, as
// long as Input joined the world before the first canvas):
//   1. a layout pass over the shown canvases (RectLayout, GridLayout,
//      slider handles, button tints);
//   2. the frame's touches go to the widgets: a press goes to the first
//      Button or Slider at or above the widget hit, a drag to the first
//      Slider or ScrollView above it, a release may click (see Button);
//      the mouse reaches the UI as the touch Input makes of it, so a tap is
//      one press;
//   3. scroll views glide and spring back, on unscaled time.
// Click and change handlers therefore run before the physics steps and the
// components' updates of the frame. Drawing is one overlay of the render
// system, above the video picture (a skip button shows over the intro),
// after a second layout pass that picks up the frame's changes.
//
// Keys and pads move a focus between the buttons after the pointer's turn
// (see FocusNavigation); its highlight draws over every canvas.
//
// It also answers Input::pointerOverUi, so world input can tell a touch on a
// widget from a touch on the scene.
class UiSystem : public System {
public:
    // Where the UI draws among the render system's overlays.
    static int overlaySortKey();

    UiSystem() = default;
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Called by Canvas; the world whose frames run this system.
    void attach(World& world);
    void addCanvas(Canvas& canvas);

    void beginFrame() override;
    void afterLateUpdate() override;

    // The object of the widget the pointer meets at a logical screen point:
    // the highest canvas first, in it the widget drawn last; only graphics
    // with raycastTarget, on canvases with raycasts. Null over no widget.
    Object* raycast(Vec2 screen) const;
    // Every widget object under the point, the one raycast() returns first.
    // `only`: just that canvas's widgets (an overlay's own ray cast).
    std::vector<Object*> raycastAll(Vec2 screen, const Canvas* only = nullptr) const;
    bool isOverUi(Vec2 screen) const { return raycast(screen) != nullptr; }

    // A layout pass now (also run at the start of each frame and before drawing).
    void layout();
    // Lays out and draws every shown canvas, lowest sortingOrder first.
    void draw(Renderer2D& renderer);

    // The shown root canvases, in drawing order, as of the last layout pass.
    std::vector<Canvas*> shownCanvases() const;
    // Graphics the last draw() handed to the renderer.
    int lastDrawnGraphics() const { return lastDrawn_; }

    // The buttons a press could reach now (interactable, on a shown canvas,
    // the first thing met at their centre, or scrolled out of a window in
    // front), topmost canvas first, each
    // canvas's in scene order, as of the last layout pass.
    std::vector<FocusNavigation::Candidate> focusableButtons() const;
    // The button the keys and pads are on, and whether its highlight shows.
    FocusNavigation& focus() { return focus_; }

private:
    struct Entry {
        Ref<Graphic> ref;
        Graphic* graphic;
        Rect rect;
        int clip;  // index into the canvas's clips, -1 for none
    };
    struct ButtonEntry {
        Ref<Component> ref;  // a Button or a Slider
        int clip = -1;  // the mask it lies in, as Entry::clip
    };
    struct CanvasPass {
        Ref<Canvas> canvas;
        float scale = 1.0f;
        bool raycasts = true;
        std::vector<Entry> entries;
        std::vector<Rect> clips;
        std::vector<ButtonEntry> buttons;  // and sliders, in scene order
    };
    bool scrolledAway(const ButtonEntry& e, const CanvasPass& pass, const Rect& rect) const;
    // The mask window `g` was drawn in this frame, or null when none cuts it.
    const Rect* clipOf(const Graphic* g) const;
    // What the layout pass needs of an object's components, found with
    // casts once and kept while the object's components stay the same (the
    // casts are most of a pass's cost otherwise).
    struct Node {
        enum class Kind { Graphic, Button, Slider, ScrollView, Mask };
        struct Part {
            Kind kind;
            Component* component;
        };
        std::uint64_t object = 0;  // slot and generation
        std::vector<std::uint64_t> components;
        RectLayout* rect = nullptr;
        GridLayout* grid = nullptr;
        Canvas* canvas = nullptr;
        std::vector<Part> parts;
        unsigned long long seen = 0;
    };
    struct Pointer {
        int id = 0;
        Vec2 pressPosition;
        Ref<Button> button;      // pressed; may click on release
        Ref<Slider> slider;      // takes the drag
        Ref<ScrollView> scroll;  // takes the drag once past its threshold
        bool scrolling = false;
        bool eligibleForClick = true;
        bool seen = false;
    };

    const Node& node(Object& o);
    void hook();
    void layoutCanvas(Canvas& canvas, CanvasPass& pass);
    void layoutNode(Object& o, const Rect& parentLocal, CanvasPass& pass, int clip, bool driven);
    int visitComponents(const Node& n, const Rect& screen, CanvasPass& pass, int clip);
    void routePointers(Input& input);
    void press(int id, Vec2 at);
    void move(Pointer& p, Vec2 at, bool moved);
    void release(Pointer& p, Vec2 at);
    void cancel(Pointer& p);

    World* world_ = nullptr;
    std::vector<Ref<Canvas>> canvases_;  // in the order they were first enabled
    std::vector<CanvasPass> passes_;     // shown canvases, drawing order
    std::size_t passCount_ = 0;
    std::vector<Ref<ScrollView>> scrollViews_;
    std::unordered_map<const Object*, Node> nodes_;
    unsigned long long pass_ = 0;
    std::vector<Pointer> pointers_;
    RenderSystem* overlayHost_ = nullptr;
    Input* hookedInput_ = nullptr;
    int lastDrawn_ = 0;
    FocusNavigation focus_;
};

}  // namespace engine
