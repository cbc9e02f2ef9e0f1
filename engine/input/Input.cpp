#include "engine/input/Input.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/input/ColliderPick.h"
#include "engine/input/ScriptedInput.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

namespace {

Input* currentInput = nullptr;

bool validButton(int b) { return b >= 0 && b < 3; }

// Window pixels (top-left origin) -> logical pixels with the origin at the
// bottom-left, y up.
Vec2 windowToLogical(Vec2 windowPixels, const Letterbox& lb) {
    Vec2 l = lb.toLogical(windowPixels);
    return {l.x, static_cast<float>(Letterbox::logicalHeight) - l.y};
}

// SDL reports mouse positions in window points. The letterbox may be
// measured in points or in drawable pixels (they differ on HiDPI screens), so
// the position goes over as a fraction of the window, the way SDL reports
// touches: the same spot either way. Without a window (tests) positions are
// taken in the letterbox's own units.
Vec2 mouseToLetterbox(Uint32 windowId, int x, int y, const Letterbox& lb) {
    Vec2 p{static_cast<float>(x), static_cast<float>(y)};
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) return p;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    if (ww <= 0 || wh <= 0) return p;
    return {p.x * static_cast<float>(lb.windowWidth) / static_cast<float>(ww),
            p.y * static_cast<float>(lb.windowHeight) / static_cast<float>(wh)};
}

int sdlButtonIndex(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

Input::Input() {
    applySdlHints();
    pick_ = colliderPick();
    currentInput = this;
}

Input::Input(Idle) {}

Input::~Input() {
    if (currentInput == this) currentInput = nullptr;
}

Input& Input::current() {
    if (currentInput) return *currentInput;
    static Input idle{Idle{}};
    return idle;
}

void Input::setCurrent(Input* input) { currentInput = input; }

void Input::applySdlHints() {
    // We make the mouse stand in for a touch and the first finger for the
    // mouse ourselves, the same way on every platform; SDL's versions of
    // that would double every press. The synthetic ids are still filtered in
    // handleSdlEvent in case a platform ignores the hints.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void Input::setScript(std::shared_ptr<ScriptedInput> script) {
    script_ = std::move(script);
    if (script_) script_->rewind();
}

// ---------------------------------------------------------------- SDL

int Input::sdlFingerId(long long touchId, long long fingerId, bool create) {
    for (const SdlFinger& f : sdlFingers_)
        if (f.touchId == touchId && f.fingerId == fingerId) return f.id;
    if (!create) return -1;
    // Phones number fingers from 0 upwards, reusing freed numbers.
    int id = 0;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const SdlFinger& f : sdlFingers_) taken = taken || f.id == id;
        // A touch that ended is gone by the time this down is applied.
        for (const ActiveTouch& t : touches_)
            taken = taken || (t.touch.fingerId == id && t.touch.phase != Touch::Phase::Ended &&
                              t.touch.phase != Touch::Phase::Cancelled);
        if (!taken) break;
    }
    sdlFingers_.push_back({touchId, fingerId, id});
    return id;
}

void Input::releaseSdlFinger(long long touchId, long long fingerId) {
    std::erase_if(sdlFingers_, [&](const SdlFinger& f) {
        return f.touchId == touchId && f.fingerId == fingerId;
    });
}

void Input::handleSdlEvent(const void* sdlEvent, const Letterbox& letterbox) {
    const SDL_Event& ev = *static_cast<const SDL_Event*>(sdlEvent);
    switch (ev.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // made from the mouse
            // Finger positions are 0..1 of the window, which is the drawable.
            Vec2 window{ev.tfinger.x * static_cast<float>(letterbox.windowWidth),
                        ev.tfinger.y * static_cast<float>(letterbox.windowHeight)};
            PointerEvent e;
            e.source = PointerEvent::Source::Touch;
            e.position = windowToLogical(window, letterbox);
            long long tid = ev.tfinger.touchId, fid = ev.tfinger.fingerId;
            if (ev.type == SDL_FINGERDOWN) {
                e.kind = PointerEvent::Kind::Down;
                e.id = sdlFingerId(tid, fid, true);
            } else {
                e.id = sdlFingerId(tid, fid, false);
                if (e.id < 0) return;  // a finger that went down before we listened
                e.kind = ev.type == SDL_FINGERUP ? PointerEvent::Kind::Up : PointerEvent::Kind::Move;
                if (ev.type == SDL_FINGERUP) releaseSdlFinger(tid, fid);
            }
            pushPointer(e);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) return;  // made from a finger
            int b = sdlButtonIndex(ev.button.button);
            if (b < 0) return;
            PointerEvent e;
            e.source = PointerEvent::Source::Mouse;
            e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up;
            e.id = b;
            e.position = windowToLogical(
                mouseToLetterbox(ev.button.windowID, ev.button.x, ev.button.y, letterbox),
                letterbox);
            pushPointer(e);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
            PointerEvent e;
            e.source = PointerEvent::Source::Mouse;
            e.kind = PointerEvent::Kind::Move;
            e.position = windowToLogical(
                mouseToLetterbox(ev.motion.windowID, ev.motion.x, ev.motion.y, letterbox),
                letterbox);
            pushPointer(e);
            return;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) cancelAll();
            return;
        case SDL_APP_WILLENTERBACKGROUND:
            cancelAll();
            return;
        default:
            return;
    }
}

// A finger or button held when the app loses focus never sends its up; end
// them so no drag sticks.
void Input::cancelAll() {
    for (const SdlFinger& f : sdlFingers_)
        pushPointer({PointerEvent::Kind::Cancel, {}, f.id, PointerEvent::Source::Touch});
    sdlFingers_.clear();
    for (int b = 0; b < 3; ++b)
        pushPointer({PointerEvent::Kind::Cancel, mousePosition_, b, PointerEvent::Source::Mouse});
}

// ---------------------------------------------------------------- frame

void Input::pushPointer(const PointerEvent& e) { queue_.push_back(e); }

void Input::beginFrame() {
    std::erase_if(touches_, [](const ActiveTouch& t) {
        return t.touch.phase == Touch::Phase::Ended || t.touch.phase == Touch::Phase::Cancelled;
    });
    for (ActiveTouch& t : touches_) {
        t.touch.phase = Touch::Phase::Stationary;
        t.touch.deltaPosition = {};
        t.lastFramePosition = t.touch.position;
        t.edgeThisFrame = false;
    }
    for (int b = 0; b < 3; ++b) down_[b] = up_[b] = false;
    pressesThisFrame_.clear();

    if (script_) script_->feed(*this);

    if (recorder_) ++recordFrame_;
    while (!queue_.empty() && apply(queue_.front())) {
        if (recorder_) record(queue_.front());
        queue_.pop_front();
    }
}

void Input::setRecorder(Recorder recorder) {
    recorder_ = std::move(recorder);
    recordFrame_ = -1;
}

void Input::record(const PointerEvent& e) {
    if (e.source == PointerEvent::Source::Touch) return recorder_(recordFrame_, e);
    // The mouse: its left button, and its moves while that is held.
    if (e.kind == PointerEvent::Kind::Move ? !held_[0] || mouseFinger_ >= 0 : e.id != 0) return;
    PointerEvent finger = e;
    finger.id = 0;
    finger.source = PointerEvent::Source::Touch;
    recorder_(recordFrame_, finger);
}

void Input::beforeUpdate() { dispatchPresses(); }

bool Input::apply(const PointerEvent& e) {
    if (e.source == PointerEvent::Source::Mouse) return applyMouse(e);
    return applyTouch(e, false);
}

Input::ActiveTouch* Input::findTouch(int fingerId, bool fromMouse) {
    for (ActiveTouch& t : touches_)
        if (t.touch.fingerId == fingerId && t.fromMouse == fromMouse) return &t;
    return nullptr;
}

int Input::freeFingerId() const {
    for (int id = 0;; ++id) {
        bool taken = false;
        for (const ActiveTouch& t : touches_) taken = taken || t.touch.fingerId == id;
        if (!taken) return id;
    }
}

double Input::clock() const {
    World* w = World::tryCurrent();
    return w ? w->time().unscaledTime : 0.0;
}

bool Input::applyMouse(const PointerEvent& e) {
    const int b = e.id;
    if (e.kind == PointerEvent::Kind::Move) {
        // While a finger drives the mouse, the mouse is where the finger is.
        if (mouseFinger_ >= 0) return true;
        mousePosition_ = e.position;
        for (ActiveTouch& t : touches_)
            if (t.fromMouse && t.touch.phase != Touch::Phase::Ended &&
                t.touch.phase != Touch::Phase::Cancelled) {
                PointerEvent m = e;
                m.id = t.touch.fingerId;
                applyTouch(m, true);
            }
        return true;
    }
    if (!validButton(b)) return true;

    if (e.kind == PointerEvent::Kind::Down) {
        if (held_[b]) return true;  // a finger holds button 0, or a repeated down
        if (up_[b]) return false;   // released this frame: press again next frame
        held_[b] = down_[b] = true;
        mousePosition_ = e.position;
        if (b == 0) {
            mouseFromRealMouse_ = true;
            PointerEvent t = e;
            t.id = freeFingerId();
            applyTouch(t, true);
        }
        return true;
    }

    // Up or Cancel
    if (!held_[b] || (b == 0 && !mouseFromRealMouse_)) return true;
    if (down_[b]) return false;  // pressed this frame: release next frame
    held_[b] = false;
    up_[b] = true;
    if (e.kind == PointerEvent::Kind::Up) mousePosition_ = e.position;
    if (b == 0) {
        mouseFromRealMouse_ = false;
        for (ActiveTouch& t : touches_)
            if (t.fromMouse && t.touch.phase != Touch::Phase::Ended &&
                t.touch.phase != Touch::Phase::Cancelled) {
                PointerEvent m = e;
                m.id = t.touch.fingerId;
                if (m.kind == PointerEvent::Kind::Cancel) m.position = t.touch.position;
                applyTouch(m, true);
            }
    }
    return true;
}

bool Input::applyTouch(const PointerEvent& e, bool fromMouse) {
    ActiveTouch* t = findTouch(e.id, fromMouse);
    switch (e.kind) {
        case PointerEvent::Kind::Down: {
            if (t) {
                // The same finger ended this frame and is back: next frame.
                if (t->touch.phase == Touch::Phase::Ended || t->touch.phase == Touch::Phase::Cancelled)
                    return false;
                return true;  // a repeated down of a finger that is already down
            }
            // A finger id can be taken by the mouse's stand-in touch (or the
            // other way round). If it ended this frame the newcomer waits a
            // frame; if it is still down the newcomer is dropped rather than
            // holding up the queue.
            for (const ActiveTouch& o : touches_)
                if (o.touch.fingerId == e.id)
                    return !(o.touch.phase == Touch::Phase::Ended ||
                             o.touch.phase == Touch::Phase::Cancelled);
            const bool drivesMouse = !fromMouse && mouseFinger_ < 0 && !held_[0];
            if (drivesMouse && up_[0]) return false;  // button 0 went up this frame

            ActiveTouch n;
            n.fromMouse = fromMouse;
            n.touch.fingerId = e.id;
            n.touch.phase = Touch::Phase::Began;
            n.touch.position = e.position;
            n.lastFramePosition = e.position;
            n.edgeThisFrame = true;
            if (World::tryCurrent()) {
                double now = clock();
                bool again = now - lastTapTime_ <= multiTapSeconds &&
                             distance(e.position, lastTapPosition_) <= multiTapDistance;
                lastTapCount_ = again ? lastTapCount_ + 1 : 1;
                lastTapTime_ = now;
                lastTapPosition_ = e.position;
                n.touch.tapCount = lastTapCount_;
            }
            touches_.push_back(n);
            pressesThisFrame_.push_back(e.id);
            if (drivesMouse) {
                mouseFinger_ = e.id;
                held_[0] = down_[0] = true;
                mousePosition_ = e.position;
            }
            return true;
        }
        case PointerEvent::Kind::Move: {
            if (!t || t->touch.phase == Touch::Phase::Ended || t->touch.phase == Touch::Phase::Cancelled)
                return true;
            if (t->touch.phase == Touch::Phase::Began) {
                // Moved in the frame it began: it begins where it is now.
                t->touch.position = e.position;
                t->lastFramePosition = e.position;
            } else if (e.position != t->touch.position) {
                t->touch.position = e.position;
                t->touch.phase = Touch::Phase::Moved;
                t->touch.deltaPosition = t->touch.position - t->lastFramePosition;
            }
            if (!fromMouse && mouseFinger_ == e.id) mousePosition_ = e.position;
            return true;
        }
        case PointerEvent::Kind::Up:
        case PointerEvent::Kind::Cancel: {
            if (!t || t->touch.phase == Touch::Phase::Ended || t->touch.phase == Touch::Phase::Cancelled)
                return true;
            if (t->edgeThisFrame) return false;  // began this frame: end it next frame
            if (e.kind == PointerEvent::Kind::Up) {
                t->touch.position = e.position;
                t->touch.phase = Touch::Phase::Ended;
            } else {
                t->touch.phase = Touch::Phase::Cancelled;
            }
            t->touch.deltaPosition = t->touch.position - t->lastFramePosition;
            t->edgeThisFrame = true;
            if (!fromMouse && mouseFinger_ == e.id) {
                mouseFinger_ = -1;
                held_[0] = false;
                up_[0] = true;
                mousePosition_ = t->touch.position;
            }
            return true;
        }
    }
    return true;
}

// ---------------------------------------------------------------- queries

bool Input::mouseButtonDown(int b) const { return validButton(b) && down_[b]; }
bool Input::mouseButton(int b) const { return validButton(b) && held_[b]; }
bool Input::mouseButtonUp(int b) const { return validButton(b) && up_[b]; }

bool Input::pointerOverUi(int pointerId) const {
    if (!uiHitTest_) return false;
    if (pointerId == mousePointer) return uiHitTest_(mousePosition_);
    for (const ActiveTouch& t : touches_)
        if (t.touch.fingerId == pointerId) return uiHitTest_(t.touch.position);
    return false;
}

// ---------------------------------------------------------------- presses

void Input::dispatchPresses() {
    if (!pick_) return;
    for (int fingerId : pressesThisFrame_) {
        Vec2 at;
        for (const ActiveTouch& t : touches_)
            if (t.touch.fingerId == fingerId) at = t.touch.position;
        if ((uiBlocksPresses_ || uiPressHolds_ > 0) && uiHitTest_ && uiHitTest_(at)) continue;
        std::vector<Object*> hits = pick_(at);
        if (hits.empty() || !hits.front()) continue;
        // The hooks may destroy things; hold everything by handle.
        Ref<Object> target = hits.front();
        std::vector<Ref<Component>> components;
        for (std::size_t i = 0; i < target->componentCount(); ++i)
            components.emplace_back(target->component(i));
        // Presses go out after the frame's pending onStart calls, so in a
        // running world every component meets a press with its own lookups
        // done; one that still has not started is passed over.
        for (Ref<Component>& c : components)
            if (c && c->isActiveAndEnabled() && c->started()) c->onPressed();
    }
}

}  // namespace engine
