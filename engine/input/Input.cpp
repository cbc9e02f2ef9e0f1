/*
 * Turns SDL events, a script's input and directly pushed events into the input state of one frame.
 * handleSdlEvent translates and queues; beginFrame ages the last frame's state, feeds the script
 * and then applies queued events in order until one answers false, which keeps it and those behind
 * it for the next frame. That is how a press and a release that arrive together still show up in
 * two separate frames. The first finger also drives mouse button 0, and the left mouse button
 * makes a touch, so a reader of either sees both. Touches begun in beginFrame are sent to
 * components in beforeUpdate.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/input/ColliderPick.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/SdlLibrary.h"

namespace engine {

using platform::sdl;

namespace {

// The Input that current() hands out, not owned. Null means none is set, and current() then falls
// back to an idle one.
Input* currentInput = nullptr;

bool validButton(int b) { return b >= 0 && b < 3; }

// Window pixels (top-left origin) -> logical pixels with the origin at the
// bottom-left, y up.
Vec2 windowToLogical(Vec2 windowPixels, const Letterbox& lb) {
    // toLogical counts y from the top, so the flip sends the top edge to logicalHeight and the
    // bottom edge to 0.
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
    SDL_Window* w = sdl().SDL_GetWindowFromID(windowId);
    if (!w) return p;
    int ww = 0, wh = 0;
    sdl().SDL_GetWindowSize(w, &ww, &wh);
    // A window that reports no size would make the division below divide by zero.
    if (ww <= 0 || wh <= 0) return p;
    // With a window 400 points wide and a letterbox 800 units wide, x = 100 becomes 200.
    return {p.x * static_cast<float>(lb.windowWidth) / static_cast<float>(ww),
            p.y * static_cast<float>(lb.windowHeight) / static_cast<float>(wh)};
}

// Scancodes name the place of a key, not the letter printed on it, so W, A, S and D keep their
// shape on other keyboard layouts. `k` is left untouched when the answer is false.
bool keyFromScancode(SDL_Scancode sc, Key& k) {
    switch (sc) {
        case SDL_SCANCODE_LEFT: k = Key::Left; return true;
        case SDL_SCANCODE_RIGHT: k = Key::Right; return true;
        case SDL_SCANCODE_UP: k = Key::Up; return true;
        case SDL_SCANCODE_DOWN: k = Key::Down; return true;
        case SDL_SCANCODE_W: k = Key::W; return true;
        case SDL_SCANCODE_A: k = Key::A; return true;
        case SDL_SCANCODE_S: k = Key::S; return true;
        case SDL_SCANCODE_D: k = Key::D; return true;
        case SDL_SCANCODE_P: k = Key::P; return true;
        case SDL_SCANCODE_Q: k = Key::Q; return true;
        case SDL_SCANCODE_E: k = Key::E; return true;
        case SDL_SCANCODE_ESCAPE: k = Key::Escape; return true;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: k = Key::Enter; return true;
        case SDL_SCANCODE_SPACE: k = Key::Space; return true;
        case SDL_SCANCODE_TAB: k = Key::Tab; return true;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: k = Key::Shift; return true;
        default: return false;
    }
}

// Buttons without a PadButton here answer false and leave `out` as it was; the caller drops their
// events.
bool padButtonFromSdl(Uint8 b, PadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
        case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
        case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
        case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
        case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::LeftShoulder; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::RightShoulder; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::DpadUp; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::DpadDown; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::DpadLeft; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::DpadRight; return true;
        default: return false;
    }
}

// SDL's axes run -32768..32767 with y down; ours -1..1 with y up.
float axisValue(Sint16 v) { return std::max(-1.0f, static_cast<float>(v) / 32767.0f); }

// SDL orders the buttons left, middle, right; here they are 0 left, 1 right, 2 middle, the index
// into held_, down_ and up_. Other buttons give -1 and are dropped by the caller.
int sdlButtonIndex(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

// The newest Input takes over as the current one, whichever was current before.
Input::Input() {
    applySdlHints();
    pick_ = colliderPick();
    currentInput = this;
}

// Used for the fallback in current(): it sets no pick, so it dispatches no presses, and it does
// not make itself current.
Input::Input(Idle) {}

Input::~Input() {
    // An Input that has since been replaced must not clear its successor. The one that was current
    // before this one is not brought back.
    if (currentInput == this) currentInput = nullptr;
    // Each entry stands for one successful open of its controller, so each is closed once.
    for (const SdlPad& p : sdlPads_)
        sdl().SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
}

Input& Input::current() {
    if (currentInput) return *currentInput;
    // Made at the first call that finds no current Input and shared from then on, so callers get a
    // usable reference at any time.
    static Input idle{Idle{}};
    return idle;
}

void Input::setCurrent(Input* input) { currentInput = input; }

void Input::applySdlHints() {
    // We make the mouse stand in for a touch and the first finger for the
    // mouse ourselves, the same way on every platform; SDL's versions of
    // that would double every press. The synthetic ids are still filtered in
    // handleSdlEvent in case a platform ignores the hints. Before SDL is
    // loaded (a headless run) there are no SDL events to shape.
    if (!platform::sdlLoaded()) return;
    sdl().SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    sdl().SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void Input::setScript(std::shared_ptr<ScriptedInput> script) {
    script_ = std::move(script);
    // A script starts from its beginning each time it is set; passing null ends scripted input.
    if (script_) script_->rewind();
}

// ---------------------------------------------------------------- SDL

int Input::sdlFingerId(long long touchId, long long fingerId, bool create) {
    // SDL's pair of touch device and finger numbers is mapped to one small id that holds from the
    // finger's down to its up.
    for (const SdlFinger& f : sdlFingers_)
        if (f.touchId == touchId && f.fingerId == fingerId) return f.id;
    if (!create) return -1;
    // Phones number fingers from 0 upwards, reusing freed numbers.
    int id = 0;
    // Finds the smallest free id: the break comes before the loop's ++id, so `id` is still the
    // free one. With 0 and 2 taken the answer is 1.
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
    // The mapping goes as soon as the up arrives, before it is applied. The queued event carries
    // its own copy of the id, so it does not need the mapping any more.
    std::erase_if(sdlFingers_, [&](const SdlFinger& f) {
        return f.touchId == touchId && f.fingerId == fingerId;
    });
}

// `sdlEvent` must point to an SDL_Event. Fingers and pads are entered in sdlFingers_ and sdlPads_
// at once, but touches, buttons, keys and actions do not change until beginFrame applies what is
// queued here.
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
            // The id stays unset, since applyMouse handles a move before it looks at the button.
            e.kind = PointerEvent::Kind::Move;
            e.position = windowToLogical(
                mouseToLetterbox(ev.motion.windowID, ev.motion.x, ev.motion.y, letterbox),
                letterbox);
            pushPointer(e);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key k;
            // A held key makes SDL send further downs marked as repeats; they are no new presses.
            if (ev.key.repeat || !keyFromScancode(ev.key.keysym.scancode, k)) return;
            pushKey({k, ev.type == SDL_KEYDOWN});
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is the device index here; the other events name the
            // instance. A pad present at start-up arrives this way as well.
            SDL_GameController* c = sdl().SDL_GameControllerOpen(ev.cdevice.which);
            if (!c) return;
            // The instance id is what later button, axis and removal events carry, so it is the
            // key for finding the pad again.
            const int instance =
                sdl().SDL_JoystickInstanceID(sdl().SDL_GameControllerGetJoystick(c));
            if (sdlPadIndex(instance) >= 0) {
                sdl().SDL_GameControllerClose(c);  // opened twice: SDL counts the opens
                return;
            }
            // The smallest free index, as for fingers: with pads 0 and 1 connected, unplugging 0
            // and plugging in another pad makes that one pad 0, while pad 1 keeps its number.
            int index = 0;
            for (bool taken = true; taken; ++index) {
                taken = false;
                for (const SdlPad& p : sdlPads_) taken = taken || p.pad == index;
                if (!taken) break;
            }
            sdlPads_.push_back({instance, c, index, {}});
            PadEvent e;
            e.kind = PadEvent::Kind::Connected;
            e.pad = index;
            pushPad(e);
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int index = sdlPadIndex(ev.cdevice.which);
            if (index < 0) return;
            // The controller has to be closed before its entry is erased, as the entry holds the
            // pointer to it.
            for (const SdlPad& p : sdlPads_)
                if (p.pad == index)
                    sdl().SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
            std::erase_if(sdlPads_, [&](const SdlPad& p) { return p.pad == index; });
            PadEvent e;
            e.kind = PadEvent::Kind::Disconnected;
            e.pad = index;
            pushPad(e);
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            PadEvent e;
            e.pad = sdlPadIndex(ev.cbutton.which);
            // This call also fills e.button. Buttons of pads that were not opened here, or that
            // have no PadButton, are dropped.
            if (e.pad < 0 || !padButtonFromSdl(ev.cbutton.button, e.button)) return;
            e.kind = ev.type == SDL_CONTROLLERBUTTONDOWN ? PadEvent::Kind::ButtonDown
                                                          : PadEvent::Kind::ButtonUp;
            pushPad(e);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // The left stick is the one read; the right stick and the triggers end here.
            const bool x = ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
            if (!x && ev.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
            for (SdlPad& p : sdlPads_) {
                if (p.instanceId != ev.caxis.which) continue;
                // SDL reports one axis at a time, so p.stick remembers the other and each event
                // carries the whole stick. Full right and then full up, raw 32767 on x and -32768
                // on y, send (1, 0) and then (1, 1).
                if (x)
                    p.stick.x = axisValue(ev.caxis.value);
                else
                    p.stick.y = -axisValue(ev.caxis.value);
                PadEvent e;
                e.kind = PadEvent::Kind::Stick;
                e.pad = p.pad;
                e.stick = p.stick;
                pushPad(e);
            }
            return;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                cancelAll();
                releaseKeysAndPads();
            }
            return;
        case SDL_APP_WILLENTERBACKGROUND:
            cancelAll();
            releaseKeysAndPads();
            return;
        default:
            return;
    }
}

// A finger or button held when the app loses focus never sends its up; end
// them so no drag sticks.
void Input::cancelAll() {
    // No position is needed: a cancelled touch ends where it was last seen.
    for (const SdlFinger& f : sdlFingers_)
        pushPointer({PointerEvent::Kind::Cancel, {}, f.id, PointerEvent::Source::Touch});
    // With the mappings gone, a late move or up from one of these fingers finds no id and is
    // ignored; the finger counts again from its next down.
    sdlFingers_.clear();
    // Sent for the three buttons whether held or not; applyMouse ignores a cancel for a button
    // that is not down.
    for (int b = 0; b < 3; ++b)
        pushPointer({PointerEvent::Kind::Cancel, mousePosition_, b, PointerEvent::Source::Mouse});
}

int Input::sdlPadIndex(int instanceId) const {
    for (const SdlPad& p : sdlPads_)
        if (p.instanceId == instanceId) return p.pad;
    return -1;
}

// Keys and buttons held when the app loses focus never send their ups (the
// window no longer hears them), and a stick would stay where it was last
// heard: let go of all of them.
void Input::releaseKeysAndPads() {
    // This asks keyHeld_, the state as applied so far, and queues ordinary releases, so keyUp
    // shows an edge for each key let go here.
    for (int k = 0; k < kKeys; ++k)
        if (keyHeld_[k]) pushKey({static_cast<Key>(k), false});
    for (std::size_t i = 0; i < pads_.size(); ++i) {
        for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) {
            if (!pads_[i].held[b]) continue;
            PadEvent e;
            e.kind = PadEvent::Kind::ButtonUp;
            e.pad = static_cast<int>(i);
            e.button = static_cast<PadButton>(b);
            pushPad(e);
        }
        PadEvent e;
        e.kind = PadEvent::Kind::Stick;
        e.pad = static_cast<int>(i);
        pushPad(e);
    }
    // The remembered axes must be cleared too, or the next motion on one axis would send the old
    // value of the other along with it.
    for (SdlPad& p : sdlPads_) p.stick = {};
}

// ---------------------------------------------------------------- frame

void Input::pushPointer(const PointerEvent& e) { queue_.push_back(e); }
// Keys and pads share one queue, which keeps their order among themselves. Pointers have their
// own, so a tap waiting for its release does not hold up the keyboard, nor the other way round.
void Input::pushKey(const KeyEvent& e) { keyQueue_.push_back(e); }
void Input::pushPad(const PadEvent& e) { keyQueue_.push_back(e); }

void Input::beginFrame() {
    // An ended or cancelled touch stays listed for the rest of the frame it ended in, so that game
    // code can see it, and goes here. This must come before the queue is drained, as applyTouch
    // puts off a down whose id still belongs to an ended touch.
    std::erase_if(touches_, [](const ActiveTouch& t) {
        return t.touch.phase == Touch::Phase::Ended || t.touch.phase == Touch::Phase::Cancelled;
    });
    for (ActiveTouch& t : touches_) {
        t.touch.phase = Touch::Phase::Stationary;
        t.touch.deltaPosition = {};
        // Deltas are measured from where the touch stood at the start of the frame.
        t.lastFramePosition = t.touch.position;
        t.edgeThisFrame = false;
    }
    for (int b = 0; b < 3; ++b) down_[b] = up_[b] = false;
    pressesThisFrame_.clear();
    for (int k = 0; k < kKeys; ++k) keyDown_[k] = keyUp_[k] = false;
    for (Pad& p : pads_)
        for (bool& d : p.down) d = false;
    // Claims last one frame. What was claimed since the previous beginFrame counts in this frame's
    // updateActions, and the flag is lowered so that whoever steers has to claim again.
    steeringClaimedBefore_ = steeringClaimed_;
    steeringClaimed_ = false;

    // The script goes before the queues are drained, so what it pushes can take effect in this
    // same frame, under the same rules as real input.
    if (script_) script_->feed(*this);

    if (recorder_) ++recordFrame_;
    // False leaves the event at the front, and those behind it wait too, so order is kept. A tap
    // whose down and up are both queued before frame 10 is applied as down in frame 10 and up in
    // frame 11. Recording after the apply notes the frame in which an event took effect, not the
    // one in which it arrived.
    while (!queue_.empty() && apply(queue_.front())) {
        if (recorder_) record(queue_.front());
        queue_.pop_front();
    }
    while (!keyQueue_.empty() && applyKeyOrPad(keyQueue_.front())) {
        if (recorder_) record(keyQueue_.front());
        keyQueue_.pop_front();
    }
    // Must follow both queues, because actions are worked out from the key, button and stick state
    // they leave behind.
    updateActions();
}

void Input::setRecorder(Recorder recorder) {
    recorder_ = std::move(recorder);
    // beginFrame counts up before it records, so the first recorded frame is number 0.
    recordFrame_ = -1;
}

// Called once the event has been applied, so held_[0] already includes it. The left button, and
// moves made while it is held, are passed on as finger 0. Other buttons and free moves are left
// out, and so are moves during a finger's hold, which applyMouse ignored.
void Input::record(const PointerEvent& e) {
    if (e.source == PointerEvent::Source::Touch) return recorder_(recordFrame_, e);
    // The mouse: its left button, and its moves while that is held.
    if (e.kind == PointerEvent::Kind::Move ? !held_[0] || mouseFinger_ >= 0 : e.id != 0) return;
    PointerEvent finger = e;
    finger.id = 0;
    finger.source = PointerEvent::Source::Touch;
    recorder_(recordFrame_, finger);
}

void Input::record(const KeyOrPad& ev) {
    if (const auto* k = std::get_if<KeyEvent>(&ev)) return recorder_(recordFrame_, *k);
    PadEvent e = std::get<PadEvent>(ev);
    // As it was applied: a pad's raw axis may reach a hair past full.
    e.stick = {std::clamp(e.stick.x, -1.0f, 1.0f), std::clamp(e.stick.y, -1.0f, 1.0f)};
    recorder_(recordFrame_, e);
}

Input::Pad& Input::pad(int index) {
    if (index < 0) index = 0;
    // Asking for pad 3 of an empty list makes pads 0 to 3. Growing can move the pads in memory, so
    // a reference from an earlier call must not be kept across this one.
    if (static_cast<std::size_t>(index) >= pads_.size())
        pads_.resize(static_cast<std::size_t>(index) + 1);
    return pads_[static_cast<std::size_t>(index)];
}

bool Input::applyKeyOrPad(const KeyOrPad& ev) {
    // A press and its release in one frame: the release waits a frame, so
    // every press shows one down frame, as taps do.
    auto press = [](bool& held, bool& down, bool& up, bool isDown) {
        // True means the event is used up, even if it changed nothing; false means try again next
        // frame. A down of a held key is a repeat and is dropped, while a down after a release in
        // the same frame waits, so that both edges can be seen. The release branch mirrors this.
        if (isDown) {
            if (held) return true;
            if (up) return false;
            held = down = true;
        } else {
            if (!held) return true;
            if (down) return false;
            held = false;
            up = true;
        }
        return true;
    };
    if (const auto* k = std::get_if<KeyEvent>(&ev)) {
        const int i = static_cast<int>(k->key);
        // An unknown key is used up, not put off: false would leave it at the front and block the
        // queue for good.
        if (i < 0 || i >= kKeys) return true;
        return press(keyHeld_[i], keyDown_[i], keyUp_[i], k->down);
    }
    const PadEvent& e = std::get<PadEvent>(ev);
    // The bound also limits how far pad() can grow the list.
    if (e.pad < 0 || e.pad > 63) return true;
    if (e.kind == PadEvent::Kind::Disconnected) {
        // The whole pad is reset, so held buttons and the stick are let go without any release
        // being reported. The slot itself stays, which keeps the indices of the other pads.
        if (static_cast<std::size_t>(e.pad) < pads_.size()) pads_[static_cast<std::size_t>(e.pad)] = Pad{};
        return true;
    }
    Pad& p = pad(e.pad);
    p.connected = true;  // a script's buttons need no connect line
    switch (e.kind) {
        case PadEvent::Kind::ButtonDown:
        case PadEvent::Kind::ButtonUp: {
            const int b = static_cast<int>(e.button);
            if (b < 0 || b >= static_cast<int>(PadButton::Count)) return true;
            // As this flag starts false on each call, a pad button released and pressed again
            // within one frame goes down in that frame, where a key would wait for the next.
            bool up = false;  // pads keep no release edges; nothing reads them
            return press(p.held[b], p.down[b], up, e.kind == PadEvent::Kind::ButtonDown);
        }
        case PadEvent::Kind::Stick:
            p.stick = {std::clamp(e.stick.x, -1.0f, 1.0f), std::clamp(e.stick.y, -1.0f, 1.0f)};
            return true;
        // A connect has nothing left to do, the flag being set above.
        default: return true;
    }
}

void Input::updateActions() {
    // Actions are edges: each holds for the one frame in which its key, button or stick step
    // happened.
    for (bool& a : actions_) a = false;
    auto set = [this](Action a) { actions_[static_cast<int>(a)] = true; };
    // While something steers, the arrow keys, W, A, S, D and the stick give no direction actions,
    // so that moving does not also move a selection. The d-pad still gives them.
    const bool steering = steeringClaimedBefore_;
    auto keyOrPad = [&](Action a, Key k1, Key k2, PadButton b, bool steers) {
        if ((!steers || !steering) && (keyDown(k1) || keyDown(k2))) set(a);
        if (padButtonDown(b)) set(a);
    };
    keyOrPad(Action::Up, Key::Up, Key::W, PadButton::DpadUp, true);
    keyOrPad(Action::Down, Key::Down, Key::S, PadButton::DpadDown, true);
    keyOrPad(Action::Left, Key::Left, Key::A, PadButton::DpadLeft, true);
    keyOrPad(Action::Right, Key::Right, Key::D, PadButton::DpadRight, true);
    // The stick past half way in one of the four directions is one step.
    const Vec2 s = leftStick();
    // An Action's index, or -1 while the stick is near the middle.
    int dir = -1;
    if (s.magnitude() >= 0.5f) {
        // The longer axis decides and a tie goes sideways: (0.5, 0.5) is Right, (0.3, -0.6) is
        // Down.
        if (std::fabs(s.x) >= std::fabs(s.y))
            dir = static_cast<int>(s.x > 0 ? Action::Right : Action::Left);
        else
            dir = static_cast<int>(s.y > 0 ? Action::Up : Action::Down);
    }
    // A step is taken when the direction changes. A stick held right for ten frames gives one
    // Right; rolling on to up gives one Up; returning to the middle makes Right possible again.
    if (dir >= 0 && dir != stickDirection_ && !steering) actions_[dir] = true;
    // Kept up to date during steering as well, so a stick still pushed when the claim ends does
    // not count as a fresh step.
    stickDirection_ = dir;
    if (keyDown(Key::Tab)) set(key(Key::Shift) ? Action::Previous : Action::Next);
    keyOrPad(Action::Submit, Key::Enter, Key::Space, PadButton::A, false);
    keyOrPad(Action::Cancel, Key::Escape, Key::Escape, PadButton::B, false);
    // Escape raises both Cancel and Pause in the same frame; the reader picks the one that
    // applies.
    keyOrPad(Action::Pause, Key::Escape, Key::P, PadButton::Start, false);
    keyOrPad(Action::PreviousPage, Key::Q, Key::Q, PadButton::LeftShoulder, false);
    keyOrPad(Action::NextPage, Key::E, Key::E, PadButton::RightShoulder, false);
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
    // Ids of touches that ended this frame still count as taken, so the new touch does not collide
    // with one of them and have to wait.
    for (int id = 0;; ++id) {
        bool taken = false;
        for (const ActiveTouch& t : touches_) taken = taken || t.touch.fingerId == id;
        if (!taken) return id;
    }
}

double Input::clock() const {
    World* w = World::tryCurrent();
    // Unscaled time keeps slowed or paused game time from changing what counts as a double tap.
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
        // Right and middle buttons stop at these flags and the position; the left one goes on to
        // make a touch.
        held_[b] = down_[b] = true;
        mousePosition_ = e.position;
        if (b == 0) {
            // Notes that the mouse itself holds button 0. Without it, a mouse up could release the
            // button while a finger is holding it.
            mouseFromRealMouse_ = true;
            PointerEvent t = e;
            // The id is unused in touches_ and a mouse touch does not drive the mouse, so
            // applyTouch cannot put this down off and its answer need not be checked.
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
    // A cancel leaves the pointer where it was.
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
            // A finger takes button 0 if neither another finger nor the mouse has it; later
            // fingers are plain touches. When the driving finger lifts, one still down does not
            // take over: it takes a new down to do so.
            const bool drivesMouse = !fromMouse && mouseFinger_ < 0 && !held_[0];
            // Tested before anything is stored, so the whole down can simply be tried again next
            // frame.
            if (drivesMouse && up_[0]) return false;  // button 0 went up this frame

            ActiveTouch n;
            n.fromMouse = fromMouse;
            n.touch.fingerId = e.id;
            n.touch.phase = Touch::Phase::Began;
            n.touch.position = e.position;
            n.lastFramePosition = e.position;
            n.edgeThisFrame = true;
            if (World::tryCurrent()) {
                // Time and distance are measured from the previous down, not from the first of the
                // series. Three quick downs in one place count 1, 2, 3, and one too late or too
                // far away starts again at 1.
                double now = clock();
                bool again = now - lastTapTime_ <= multiTapSeconds &&
                             distance(e.position, lastTapPosition_) <= multiTapDistance;
                lastTapCount_ = again ? lastTapCount_ + 1 : 1;
                lastTapTime_ = now;
                lastTapPosition_ = e.position;
                n.touch.tapCount = lastTapCount_;
            }
            touches_.push_back(n);
            // The id is kept, not the position: dispatchPresses looks up where the touch is by
            // then.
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
                // Moving the start point too keeps the delta at zero and the phase at Began for
                // the whole first frame.
                t->lastFramePosition = e.position;
            } else if (e.position != t->touch.position) {
                t->touch.position = e.position;
                t->touch.phase = Touch::Phase::Moved;
                // Several moves in one frame add up, since the start is the frame's and not the
                // last event's: from x = 10 to 12 to 15 the delta is 5, not 3. A move to the same
                // spot changes nothing, so the touch can stay Stationary.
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
            // Includes both the frame's earlier moves and any last jump that came with the up.
            t->touch.deltaPosition = t->touch.position - t->lastFramePosition;
            t->edgeThisFrame = true;
            if (!fromMouse && mouseFinger_ == e.id) {
                // Button 0 is free again, but with up_[0] set another finger's down that would
                // drive it waits for the next frame.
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

bool Input::key(Key k) const {
    const int i = static_cast<int>(k);
    return i >= 0 && i < kKeys && keyHeld_[i];
}
bool Input::keyDown(Key k) const {
    const int i = static_cast<int>(k);
    return i >= 0 && i < kKeys && keyDown_[i];
}
bool Input::keyUp(Key k) const {
    const int i = static_cast<int>(k);
    return i >= 0 && i < kKeys && keyUp_[i];
}

bool Input::padButton(PadButton b) const {
    const int i = static_cast<int>(b);
    if (i < 0 || i >= static_cast<int>(PadButton::Count)) return false;
    // Any connected pad counts; the player is not tied to one of them.
    for (const Pad& p : pads_)
        if (p.connected && p.held[i]) return true;
    return false;
}
bool Input::padButtonDown(PadButton b) const {
    const int i = static_cast<int>(b);
    if (i < 0 || i >= static_cast<int>(PadButton::Count)) return false;
    for (const Pad& p : pads_)
        if (p.connected && p.down[i]) return true;
    return false;
}
int Input::padCount() const {
    // The flag has to be checked because the list can hold slots without a pad, such as those
    // pad() makes below a higher index.
    return static_cast<int>(
        std::count_if(pads_.begin(), pads_.end(), [](const Pad& p) { return p.connected; }));
}

Vec2 Input::leftStick() const {
    Vec2 best;
    for (const Pad& p : pads_) {
        if (!p.connected) continue;
        // The dead zone is applied pad by pad and the strongest stick wins. Nothing is summed, so
        // a slightly drifting second pad does not bend the first one's direction.
        const Vec2 s = applyDeadZone(p.stick, stickDeadZone);
        if (s.sqrMagnitude() > best.sqrMagnitude()) best = s;
    }
    return best;
}

Vec2 Input::steering() const {
    // Each axis is -1, 0 or 1, and opposite keys held together cancel out.
    auto axis = [this](Key plus1, Key plus2, Key minus1, Key minus2) {
        return static_cast<float>((key(plus1) || key(plus2)) - (key(minus1) || key(minus2)));
    };
    Vec2 keys{axis(Key::Right, Key::D, Key::Left, Key::A), axis(Key::Up, Key::W, Key::Down, Key::S)};
    // Without this a diagonal would be faster: (1, 1) is about 1.41 long and becomes about (0.71,
    // 0.71).
    if (keys.sqrMagnitude() > 1.0f) keys = normalize(keys);
    // Keys and stick add up and are capped at length 1: right key plus stick (0.5, 0) gives (1,
    // 0), not (1.5, 0). A stick pushed fully the other way cancels the key.
    Vec2 v = keys + leftStick();
    if (v.sqrMagnitude() > 1.0f) v = normalize(v);
    return v;
}

bool Input::actionDown(Action a) const {
    const int i = static_cast<int>(a);
    return i >= 0 && i < static_cast<int>(Action::Count) && actions_[i];
}

bool Input::playerActedThisFrame() const {
    // New presses count, holds do not. This list has touches and the left mouse button; the other
    // mouse buttons and the stick are not looked at.
    if (!pressesThisFrame_.empty()) return true;
    for (int k = 0; k < kKeys; ++k)
        if (keyDown_[k]) return true;
    for (const Pad& p : pads_)
        for (bool d : p.down)
            if (d) return true;
    return false;
}

bool Input::mouseButtonDown(int b) const { return validButton(b) && down_[b]; }
bool Input::mouseButton(int b) const { return validButton(b) && held_[b]; }
bool Input::mouseButtonUp(int b) const { return validButton(b) && up_[b]; }

bool Input::pointerOverUi(int pointerId) const {
    if (!uiHitTest_) return false;
    if (pointerId == mousePointer) return uiHitTest_(mousePosition_);
    // A touch still answers in the frame it ends. An id that matches no touch counts as not over
    // the UI.
    for (const ActiveTouch& t : touches_)
        if (t.touch.fingerId == pointerId) return uiHitTest_(t.touch.position);
    return false;
}

// ---------------------------------------------------------------- presses

void Input::dispatchPresses() {
    if (!pick_) return;
    for (int fingerId : pressesThisFrame_) {
        Vec2 at;
        // A touch that moved in its first frame is pressed where it ended up after the queue was
        // drained. Ids are unique within touches_, so there is one match.
        for (const ActiveTouch& t : touches_)
            if (t.touch.fingerId == fingerId) at = t.touch.position;
        // Either the flag or a hold count above zero makes the UI shield what lies under it.
        // Without a hit test no press is blocked.
        if ((uiBlocksPresses_ || uiPressHolds_ > 0) && uiHitTest_ && uiHitTest_(at)) continue;
        std::vector<Object*> hits = pick_(at);
        // The front object alone gets the press; it does not pass on to those behind, even if
        // nothing on the front one reacts.
        if (hits.empty() || !hits.front()) continue;
        // The hooks may destroy things; hold everything by handle.
        Ref<Object> target = hits.front();
        std::vector<Ref<Component>> components;
        // The list is complete before the first hook runs, so a component added by a hook does not
        // receive this press, and removals cannot upset the loop.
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
