/*
 * Lays out the shown canvases, sends touches and focus to their buttons, sliders and scroll views,
 * and draws them as an overlay of the render system. layout walks each canvas tree and fills one
 * CanvasPass with the graphics in drawing order, the clip rectangles and the pressable components.
 * Drawing reads the passes forwards and ray casts read them backwards, so what is drawn last is
 * hit first. beginFrame lays out before it routes input, and draw lays out again, so both work on
 * fresh rectangles. hook ties the system to the current Input and RenderSystem.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Letterbox.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"

namespace engine {

namespace {

Vec2 centreOf(const Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

// Only two opposite corners are transformed, so the result is exact for boxes that are not
// rotated. Taking the minimum and the absolute difference keeps the size positive under a negative
// scale: corners at x 300 and 100 give x 100 and width 200.
Rect toScreen(const Transform& t, const Rect& local) {
    const Vec3 a = t.transformPoint({local.x, local.y, 0.0f});
    const Vec3 b = t.transformPoint({local.x + local.w, local.y + local.h, 0.0f});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Rectangles that do not meet give size 0, not a negative one: spans 0 to 100 and 150 to 200 give
// x 150 and width 0.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Goes on past a disabled component of the type, so a second, enabled one on the same object is
// still found.
template <class T>
T* activeComponent(const Object& o) {
    for (std::size_t i = 0; i < o.componentCount(); ++i)
        if (auto* t = dynamic_cast<T*>(o.component(i)); t && t->isActiveAndEnabled()) return t;
    return nullptr;
}

// What a press on `hit` reaches: the first Button or Slider at or above it.
Component* pressHandler(Object* hit) {
    for (Object* o = hit; o; o = o->parent()) {
        // A button that is enabled but not interactable is returned too: it takes the press and
        // keeps it from whatever lies above it in the tree.
        if (auto* b = activeComponent<Button>(*o)) return b;
        if (auto* s = activeComponent<Slider>(*o)) return s;
    }
    return nullptr;
}

// What a drag from `hit` moves: the first Slider or ScrollView at or above it.
Component* dragHandler(Object* hit) {
    for (Object* o = hit; o; o = o->parent()) {
        // The nearest one wins, so a slider inside a scrolling row moves itself and not the row.
        if (auto* s = activeComponent<Slider>(*o)) return s;
        if (auto* v = activeComponent<ScrollView>(*o)) return v;
    }
    return nullptr;
}

// Slot in the upper 32 bits, generation in the lower: slot 3 with generation 7 gives 12884901895.
// The node cache is keyed by address, and this number tells a new object at a reused address from
// the old one.
std::uint64_t identity(const Tracked& t) {
    return (static_cast<std::uint64_t>(t.handleSlot()) << 32) | t.handleGeneration();
}

const Rect kScreen{0.0f, 0.0f, static_cast<float>(Letterbox::logicalWidth),
                   static_cast<float>(Letterbox::logicalHeight)};

}  // namespace

int UiSystem::overlaySortKey() { return RenderSystem::videoSortKey + 1; }

UiSystem::~UiSystem() {
    // Input may outlive this system (the idle stand-in always does); leave
    // it no test that points here.
    if (hookedInput_ && hookedInput_ == &Input::current()) hookedInput_->setUiHitTest(nullptr);
}

void UiSystem::attach(World& world) {
    // The first world stays; a later call only renews the hooks.
    if (!world_) world_ = &world;
    hook();
}

void UiSystem::addCanvas(Canvas& canvas) {
    for (const Ref<Canvas>& c : canvases_)
        if (c.get() == &canvas) return;
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    canvases_.emplace_back(&canvas);
}

// Runs on attach, at the start of each frame and after the late update, because the current Input
// may be replaced and the render system may be added later. The two remembered pointers keep it
// from registering twice with the same one.
void UiSystem::hook() {
    Input& in = Input::current();
    if (&in != hookedInput_) {
        in.setUiHitTest([this](Vec2 p) { return raycast(p) != nullptr; });
        hookedInput_ = &in;
    }
    if (!world_) return;
    RenderSystem* rs = world_->system<RenderSystem>();
    if (rs && rs != overlayHost_) {
        // Render systems are never removed from a world, and this system is
        // destroyed with its world, so the overlay is not taken back.
        rs->addOverlay(overlaySortKey(), [this](Renderer2D& r) { draw(r); });
        overlayHost_ = rs;
    }
}

void UiSystem::beginFrame() {
    if (!world_) return;
    hook();
    layout();
    routePointers(Input::current());
    // Asked for again, because the pointers have just run click handlers, which may do anything.
    Input& in = Input::current();
    // Collecting candidates costs at least one ray cast for each usable button, so it is done only
    // when the focus step will need them.
    if (focus_.wantsCandidates(in))
        focus_.step(focusableButtons(), in);
    else
        focus_.step({}, in);
    const float dt = world_->time().unscaledDeltaTime;
    // A copy: a scroll handler may run a layout pass, which rebuilds the list.
    const std::vector<Ref<ScrollView>> views = scrollViews_;
    // Each reference is tested at its turn, as the step of one view may destroy or disable a later
    // one.
    for (const Ref<ScrollView>& v : views)
        if (ScrollView* s = v.get(); s && s->isActiveAndEnabled()) s->step(dt);
}

void UiSystem::afterLateUpdate() { hook(); }

// ---------------------------------------------------------------- layout

void UiSystem::layout() {
    // Must come before the loop below, which uses the references without testing them.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> shown;
    for (const Ref<Canvas>& c : canvases_)
        if (c->isShown()) shown.push_back(c.get());
    // Stable, so canvases with equal order keep the order they were added in: orders 5, 0, 5
    // become 0, first 5, second 5.
    std::stable_sort(shown.begin(), shown.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    // The list only grows, so the vectors inside keep their memory from frame to frame. Passes
    // from passCount_ on are leftovers and must not be read.
    if (passes_.size() < shown.size()) passes_.resize(shown.size());
    passCount_ = shown.size();
    scrollViews_.clear();
    // node() stamps this number on each object it visits, and the sweep below goes by it. An
    // object last seen in pass 100 survives the sweep at 256, since 100 + 256 is not below 256,
    // and goes in the one at 512. These are layout passes, not frames.
    ++pass_;
    for (std::size_t i = 0; i < shown.size(); ++i) layoutCanvas(*shown[i], passes_[i]);
    // Forget objects that have not been laid out for a while (destroyed, or
    // in a hidden part of the UI; the latter are simply looked at again).
    if (pass_ % 256 == 0)
        std::erase_if(nodes_, [this](const auto& kv) { return kv.second.seen + 256 < pass_; });
}

// Remembers what the components of an object are, so that a pass compares identities instead of
// repeating the dynamic casts. The entry is rebuilt when the object or its list of components
// differs in number, order or identity. Whether a component is enabled is not remembered, so
// callers test that themselves.
const UiSystem::Node& UiSystem::node(Object& o) {
    Node& n = nodes_[&o];
    n.seen = pass_;
    bool same = n.object == identity(o) && n.components.size() == o.componentCount();
    for (std::size_t i = 0; same && i < n.components.size(); ++i)
        same = n.components[i] == identity(*o.component(i));
    if (same) return n;
    n.object = identity(o);
    n.components.clear();
    n.parts.clear();
    n.rect = nullptr;
    n.grid = nullptr;
    n.canvas = nullptr;
    // Parts keep the order of the components, which is also the order in which graphics of one
    // object are drawn. Of several layouts, grids or canvases on an object the first counts. A
    // component of no known type is still listed in components, or the comparison above would fail
    // every time.
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.component(i);
        n.components.push_back(identity(*c));
        if (auto* r = dynamic_cast<RectLayout*>(c)) {
            if (!n.rect) n.rect = r;
        } else if (auto* g = dynamic_cast<Graphic*>(c)) {
            n.parts.push_back({Node::Kind::Graphic, g});
        } else if (auto* b = dynamic_cast<Button*>(c)) {
            n.parts.push_back({Node::Kind::Button, b});
        } else if (auto* s = dynamic_cast<Slider*>(c)) {
            n.parts.push_back({Node::Kind::Slider, s});
        } else if (auto* v = dynamic_cast<ScrollView*>(c)) {
            n.parts.push_back({Node::Kind::ScrollView, v});
        } else if (dynamic_cast<RectMask*>(c)) {
            n.parts.push_back({Node::Kind::Mask, c});
        } else if (auto* gl = dynamic_cast<GridLayout*>(c)) {
            if (!n.grid) n.grid = gl;
        } else if (auto* cv = dynamic_cast<Canvas*>(c)) {
            if (!n.canvas) n.canvas = cv;
        }
    }
    return n;
}

void UiSystem::layoutCanvas(Canvas& canvas, CanvasPass& pass) {
    pass.canvas = &canvas;
    pass.scale = canvas.scale();
    pass.raycasts = canvas.raycasts;
    pass.entries.clear();
    pass.clips.clear();
    pass.buttons.clear();

    Object& root = canvas.object();
    Transform& t = root.transform();
    const float s = pass.scale;
    const Vec3 centre{Letterbox::logicalWidth * 0.5f, Letterbox::logicalHeight * 0.5f, 0.0f};
    // The root must end up with scale s on the screen whatever its parent has: under a parent
    // scaled by 2, a canvas scale of 1.5 needs a local scale of 0.75. A parent scale of 0 cannot
    // be divided by, so s is used as it is.
    Vec3 scale{s, s, 1.0f};
    if (Object* parent = root.parent()) {
        const Vec3 ps = parent->transform().lossyScale();
        scale = {ps.x != 0.0f ? s / ps.x : s, ps.y != 0.0f ? s / ps.y : s, 1.0f};
        const Vec3 at = t.position();
        if (at.x != centre.x || at.y != centre.y) t.setPosition({centre.x, centre.y, at.z});
    } else {
        const Vec3 at = t.localPosition();
        if (at.x != centre.x || at.y != centre.y) t.setLocalPosition({centre.x, centre.y, at.z});
    }
    // Position, scale and rotation are written only when they differ, so a settled canvas does not
    // touch its transform.
    const Vec3 ls = t.localScale();
    if (ls.x != scale.x || ls.y != scale.y) t.setLocalScale({scale.x, scale.y, ls.z});
    if (t.localRotation() != 0.0f) t.setLocalRotation(0.0f);

    const Rect local = canvas.localRect();
    const Node& n = node(root);
    if (RectLayout* rl = n.rect; rl && !rl->destroyPending()) {
        rl->setRect(local);
        rl->setScreenRect(kScreen, &canvas);
    }
    GridLayout* grid = n.grid && n.grid->isActiveAndEnabled() ? n.grid : nullptr;
    // The root starts with clip -1, meaning uncut; the index that comes back holds for its
    // children.
    const int clip = visitComponents(n, kScreen, pass, -1);
    // The grid places the children before they are laid out, and the last argument below tells
    // them that a grid drives them.
    if (grid) grid->arrange(local);
    for (std::size_t i = 0; i < root.childCount(); ++i)
        layoutNode(*root.child(i), local, pass, clip, grid != nullptr);
}

// Works from parent to child, since each rectangle is derived from the parent's. Inactive objects
// and objects about to be destroyed are left out with everything below them, so they get no entry
// to draw or hit.
void UiSystem::layoutNode(Object& o, const Rect& parentLocal, CanvasPass& pass, int clip,
                          bool driven) {
    if (!o.activeInHierarchy() || o.destroyPending()) return;
    const Node& n = node(o);
    // A disabled canvas inside another one hides its whole branch.
    if (n.canvas && !n.canvas->enabled()) return;
    RectLayout* rl = n.rect && !n.rect->destroyPending() ? n.rect : nullptr;
    GridLayout* grid = n.grid && n.grid->isActiveAndEnabled() ? n.grid : nullptr;
    Rect local;
    if (rl) {
        // The grid gets its turn with the layout before apply works out the rectangle from it.
        if (grid) grid->fit(*rl, parentLocal);
        local = rl->apply(parentLocal, driven);
    } else {
        // An object without a layout hands its parent's rectangle on, expressed around its own
        // origin. With a parent rectangle starting at x -100 and the object at x 30, local starts
        // at -130, and adding the 30 back gives -100 again.
        const Vec3 lp = o.transform().localPosition();
        local = {parentLocal.x - lp.x, parentLocal.y - lp.y, parentLocal.w, parentLocal.h};
    }
    const Rect screen = toScreen(o.transform(), local);
    if (rl) rl->setScreenRect(screen, pass.canvas.get());
    const int childClip = visitComponents(n, screen, pass, clip);
    if (grid) grid->arrange(local);
    for (std::size_t i = 0; i < o.childCount(); ++i)
        layoutNode(*o.child(i), local, pass, childClip, grid != nullptr);
}

// Files the enabled components of one object into the pass. They are cut by the clip passed in,
// while a mask among them yields a new index for the children only, so a mask never cuts the
// graphic on its own object. Clips are indices into pass.clips, with -1 for none.
int UiSystem::visitComponents(const Node& n, const Rect& screen, CanvasPass& pass, int clip) {
    int childClip = clip;
    for (const Node::Part& part : n.parts) {
        Component* c = part.component;
        if (!c->enabled() || c->destroyPending()) continue;
        switch (part.kind) {
            case Node::Kind::Graphic: {
                auto* g = static_cast<Graphic*>(c);
                g->setScreenRect(screen);
                // Holds both a Ref and a plain pointer. draw uses the pointer straight after a
                // layout; ray casts may come later, when the graphic could be gone, and go through
                // the Ref.
                pass.entries.push_back({Ref<Graphic>(g), g, screen, clip});
                break;
            }
            case Node::Kind::Button:
                static_cast<Button*>(c)->updateVisuals();
                pass.buttons.push_back({Ref<Component>(c), clip});
                break;
            case Node::Kind::Slider:
                static_cast<Slider*>(c)->updateVisuals();
                // Sliders share the list with buttons; focusableButtons tells them apart by a
                // cast.
                pass.buttons.push_back({Ref<Component>(c), clip});
                break;
            case Node::Kind::ScrollView:
                scrollViews_.emplace_back(static_cast<ScrollView*>(c));
                break;
            case Node::Kind::Mask: {
                // Cutting by the outer clip here makes every stored clip complete, so drawing and
                // hit tests need to look at one rectangle only.
                Rect r = clip >= 0 ? intersect(pass.clips[static_cast<std::size_t>(clip)], screen)
                                   : screen;
                pass.clips.push_back(r);
                childClip = static_cast<int>(pass.clips.size()) - 1;
                break;
            }
        }
    }
    return childClip;
}

// ---------------------------------------------------------------- drawing

void UiSystem::draw(Renderer2D& renderer) {
    // Scripts may have moved or destroyed things since beginFrame, and the plain pointers in the
    // entries are good only right after a layout.
    layout();
    lastDrawn_ = 0;
    for (std::size_t i = 0; i < passCount_; ++i) {
        CanvasPass& pass = passes_[i];
        int current = -1;
        for (const Entry& e : pass.entries) {
            // One clip at most is pushed at a time and it changes only between runs: entries with
            // clips -1, 0, 0, 1, -1 push clip 0 once, swap it for 1 and then pop that.
            if (e.clip != current) {
                if (current >= 0) renderer.popClip();
                if (e.clip >= 0) renderer.pushClip(pass.clips[static_cast<std::size_t>(e.clip)]);
                current = e.clip;
            }
            e.graphic->draw(renderer, e.rect, pass.scale);
            ++lastDrawn_;
        }
        if (current >= 0) renderer.popClip();
    }
    // Drawn after every canvas, so the frame lies on top of them all.
    if (focus_.highlightShown())
        if (const Graphic* g = FocusNavigation::graphicOf(focus_.focused()); g && g->isActiveAndEnabled()) {
            // Cut by the mask its button is cut by: a row gliding the focused
            // offer in shows the frame only where it shows the offer.
            const Rect* clip = clipOf(g);
            if (clip) renderer.pushClip(*clip);
            FocusNavigation::drawHighlight(renderer, g->screenRect());
            if (clip) renderer.popClip();
        }
}

// Null means either that the graphic is not cut or that it is in no shown canvas. The pointer
// leads into the pass and is void after the next layout.
const Rect* UiSystem::clipOf(const Graphic* g) const {
    for (std::size_t i = 0; i < passCount_; ++i) {
        const CanvasPass& pass = passes_[i];
        for (const Entry& e : pass.entries)
            if (e.graphic == g) return e.clip >= 0 ? &pass.clips[static_cast<std::size_t>(e.clip)] : nullptr;
    }
    return nullptr;
}

// Lists the buttons and sliders the focus may move to, front canvas first. One qualifies if a
// press at its centre would reach it, so a button under a dialog is left out, though it is still
// in its pass. Buttons that their row has scrolled out of sight are let in by scrolledAway.
std::vector<FocusNavigation::Candidate> UiSystem::focusableButtons() const {
    std::vector<FocusNavigation::Candidate> out;
    for (std::size_t i = passCount_; i-- > 0;) {
        const CanvasPass& pass = passes_[i];
        if (!pass.canvas || !pass.raycasts) continue;
        for (const ButtonEntry& e : pass.buttons) {
            Component* target = e.ref.get();
            if (!target) continue;
            auto* b = dynamic_cast<Button*>(target);
            // The plain cast holds because visitComponents puts nothing but buttons and sliders in
            // this list.
            auto* s = b ? nullptr : static_cast<Slider*>(target);
            if (b ? !b->isInteractable() : !s->isInteractable()) continue;
            const Graphic* g = FocusNavigation::graphicOf(target);
            if (!g || !g->isActiveAndEnabled()) continue;
            const Rect& rect = g->screenRect();
            if (pressHandler(raycast(centreOf(rect))) == target || (b && scrolledAway(e, pass, rect)))
                out.push_back({b, s, rect});
        }
    }
    return out;
}

// A button its mask hides because its row has scrolled it away, while the
// mask's window is in front: the keys may go to it, and whoever scrolls the
// row brings it in (the shop's row follows the focus). One merely covered
// by a screen over it is in its window, and out of reach.
bool UiSystem::scrolledAway(const ButtonEntry& e, const CanvasPass& pass, const Rect& rect) const {
    if (e.clip < 0) return false;
    const Rect& window = pass.clips[static_cast<std::size_t>(e.clip)];
    // Its centre is within the window, so the failed ray cast means something covers it.
    if (window.contains(centreOf(rect))) return false;
    // The search starts at the parent, because a mask does not cut its own object.
    const Object* mask = e.ref->object().parent();
    while (mask && !mask->getComponent<RectMask>()) mask = mask->parent();
    // The mask is in front if a ray through the middle of its window meets the mask's object or
    // something below it.
    for (const Object* o = raycast(centreOf(window)); o && mask; o = o->parent())
        if (o == mask) return true;
    return false;
}

std::vector<Canvas*> UiSystem::shownCanvases() const {
    std::vector<Canvas*> out;
    for (std::size_t i = 0; i < passCount_; ++i)
        if (Canvas* c = passes_[i].canvas.get()) out.push_back(c);
    return out;
}

// ---------------------------------------------------------------- ray casts

std::vector<Object*> UiSystem::raycastAll(Vec2 p, const Canvas* only) const {
    std::vector<Object*> out;
    // Canvases and entries both run backwards, so the list goes from front to back.
    for (std::size_t i = passCount_; i-- > 0;) {
        const CanvasPass& pass = passes_[i];
        const Canvas* c = pass.canvas.get();
        if (!c || !pass.raycasts || (only && c != only)) continue;
        for (std::size_t k = pass.entries.size(); k-- > 0;) {
            const Entry& e = pass.entries[k];
            const Graphic* g = e.ref.get();
            if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
            if (e.clip >= 0 && !pass.clips[static_cast<std::size_t>(e.clip)].contains(p)) continue;
            if (!g->hitTest(p, e.rect)) continue;
            Object* o = &g->object();
            // Graphics of one object that follow each other are listed once; only neighbours are
            // compared.
            if (out.empty() || out.back() != o) out.push_back(o);
        }
    }
    return out;
}

// The same tests as raycastAll, stopping at the front hit. The rectangles come from the last
// layout, but whether a graphic still exists and is enabled is checked now, so one that went away
// since then is not hit.
Object* UiSystem::raycast(Vec2 p) const {
    for (std::size_t i = passCount_; i-- > 0;) {
        const CanvasPass& pass = passes_[i];
        if (!pass.canvas || !pass.raycasts) continue;
        for (std::size_t k = pass.entries.size(); k-- > 0;) {
            const Entry& e = pass.entries[k];
            const Graphic* g = e.ref.get();
            if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
            if (e.clip >= 0 && !pass.clips[static_cast<std::size_t>(e.clip)].contains(p)) continue;
            if (g->hitTest(p, e.rect)) return &g->object();
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- pointer

void UiSystem::routePointers(Input& input) {
    // Touches reported below set the mark again; a pointer left without it has lost its finger.
    for (Pointer& p : pointers_) p.seen = false;
    auto find = [&](int id) -> Pointer* {
        for (Pointer& p : pointers_)
            if (p.id == id) return &p;
        return nullptr;
    };
    auto drop = [&](int id) {
        std::erase_if(pointers_, [id](const Pointer& p) { return p.id == id; });
    };

    for (int i = 0; i < input.touchCount(); ++i) {
        const Touch t = input.touch(i);
        Pointer* p = find(t.fingerId);
        switch (t.phase) {
            case Touch::Phase::Began:
                // A finger that begins while its id is still tracked lost its end, so the old
                // press is called off without a click.
                if (p) {
                    cancel(*p);
                    drop(t.fingerId);
                }
                press(t.fingerId, t.position);
                // press adds to pointers_, which may move its elements, so the pointer is looked
                // up again.
                if ((p = find(t.fingerId))) p->seen = true;
                break;
            case Touch::Phase::Moved:
            case Touch::Phase::Stationary:
                if (p) {
                    p->seen = true;
                    move(*p, t.position, t.phase == Touch::Phase::Moved);
                }
                break;
            case Touch::Phase::Ended:
                if (p) {
                    // The last position counts as a move first. A finger down at x 100 whose next
                    // event is its end at 200 passes a drag threshold of 20 here, becomes a scroll
                    // and does not click.
                    move(*p, t.position, true);
                    release(*p, t.position);
                    drop(t.fingerId);
                }
                break;
            case Touch::Phase::Cancelled:
                if (p) {
                    cancel(*p);
                    drop(t.fingerId);
                }
                break;
        }
    }
    // A finger that vanished without an end (a scene change cleared input).
    for (Pointer& p : pointers_)
        if (!p.seen) cancel(p);
    std::erase_if(pointers_, [](const Pointer& p) { return !p.seen; });
}

// Presses and drags are looked up separately, so a button in a scrolling row gives the pointer
// both a button and a scroll view, and move decides between them later. A pointer that hit nothing
// is kept as well.
void UiSystem::press(int id, Vec2 at) {
    Pointer p;
    p.id = id;
    p.pressPosition = at;
    Object* hit = raycast(at);
    Component* handler = pressHandler(hit);
    Component* dragger = dragHandler(hit);
    if (auto* b = dynamic_cast<Button*>(handler)) {
        p.button = b;
        if (b->isInteractable()) b->setPressed(true);
    }
    if (auto* s = dynamic_cast<Slider*>(dragger)) {
        p.slider = s;
        // If a button inside the slider took the press, the slider does not jump to the finger and
        // only follows a drag.
        if (handler == s) s->pointerDown(at);
    } else if (auto* v = dynamic_cast<ScrollView*>(dragger)) {
        p.scroll = v;
        // Touching a gliding row halts it, even if no drag follows.
        v->stopMovement();
    }
    pointers_.push_back(p);
}

void UiSystem::move(Pointer& p, Vec2 at, bool moved) {
    if (Slider* s = p.slider.get()) {
        if (moved) s->pointerDrag(at);
    } else if (ScrollView* v = p.scroll.get()) {
        if (!p.scrolling) {
            // Measured from where the press began, not from the last move, so slow movement adds
            // up until it counts as a drag. The scroll starts from the present position.
            if (distance(at, p.pressPosition) >= v->dragThreshold) {
                p.scrolling = true;
                v->beginDrag(at);
                // The drag takes the press: the button under it will not click.
                if (Button* b = p.button.get()) b->setPressed(false);
                p.button.reset();
                p.eligibleForClick = false;
            }
        } else if (moved) {
            v->drag(at);
        }
    }
    // Checked for a resting finger too, since the UI may move under it. A finger that slides off
    // releases the button's look and gets it back on return, because the pointer still holds the
    // button.
    if (Button* b = p.button.get())
        b->setPressed(b->isInteractable() && pressHandler(raycast(at)) == b);
}

void UiSystem::release(Pointer& p, Vec2 at) {
    if (ScrollView* v = p.scroll.get(); v && p.scrolling) v->endDrag();
    Button* b = p.button.get();
    if (!b) return;
    // The pressed look ends before the click runs, and the click comes last, since its handler may
    // change or destroy the UI. It needs the finger to be over the same button still.
    b->setPressed(false);
    if (p.eligibleForClick && pressHandler(raycast(at)) == b) b->click();
}

// Ends a scroll and the pressed look like release does, but never clicks.
void UiSystem::cancel(Pointer& p) {
    if (ScrollView* v = p.scroll.get(); v && p.scrolling) v->endDrag();
    if (Button* b = p.button.get()) b->setPressed(false);
}

}  // namespace engine
