#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "engine/core/Letterbox.h"
#include "engine/core/Vec.h"
#include "engine/core/World.h"
#include "engine/input/Keys.h"
#include "engine/platform/AppState.h"

namespace engine {

class Object;
class ScriptedInput;

// One pointer event in logical screen pixels (1920 x 1080, origin at the
// bottom-left, y up). The SDL event loop, the scripted input and tests all
// feed Input through this.
struct PointerEvent {
    enum class Kind { Down, Move, Up, Cancel };
    enum class Source { Mouse, Touch };
    Kind kind = Kind::Move;
    Vec2 position;
    int id = 0;  // finger id for touches; ignored for the mouse
    Source source = Source::Touch;
};

// A finger on the screen as the game sees it in one frame.
struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };
    int fingerId = 0;
    Phase phase = Phase::Began;
    Vec2 position;       // logical pixels, bottom-left origin
    Vec2 deltaPosition;  // since the previous frame; zero in the frame it began
    int tapCount = 1;    // quick taps on the same spot count up
};

// The frame's touch and mouse state, polled by components in their hooks.
//
// Events arrive between frames (handleSdlEvent, pushPointer) and are queued;
// beginFrame ages last frame's state (Began -> Stationary, Ended/Cancelled
// dropped, button edges cleared) and then applies the queue. A pointer's
// down and up never land in the same frame: the up waits for the next frame,
// so every tap shows one Began frame and one Ended frame.
//
// Mouse and touch stand in for each other so that the game reads either:
//   - the first finger that goes down while the mouse is free drives mouse
//     button 0 and the mouse position (the primary pointer of a phone);
//   - a held left mouse button is a touch (finger 0 when free), so code
//     written for touches works on the desktop.
// SDL's own synthesised duplicates are turned off (applySdlHints) and
// dropped if they come anyway, so one tap is one press.
//
// Keys and game controllers queue the same way (a key's down and up never
// share a frame). Any number of pads may come and go while the game runs;
// their buttons and sticks are read together, as one pad.
//
// Presses: each touch that begins (a mouse press included, once) goes
// through the pick function, and onPressed() goes to the enabled
// components of the topmost object hit, only that one: a tap selects the
// one planet marker it shows. Presses go out in beforeUpdate: after the
// frame's physics steps and pending onStart calls, before onUpdate (the
// camera moves only in late updates, so it is where the player saw it).
class Input : public System {
public:
    // Logical screen point -> objects whose collider contains it, topmost
    // first. colliderPick() (main camera + physics) unless replaced; tests
    // set a fake.
    using PickFunction = std::function<std::vector<Object*>(Vec2 screen)>;
    using UiHitTest = std::function<bool(Vec2 screen)>;
    static constexpr int mousePointer = -1;  // pointerOverUi() id of the mouse

    Input();
    ~Input() override;

    // The most recently made Input still alive, or an idle stand-in (nothing
    // pressed) when there is none, so components run headless without one.
    static Input& current();
    static void setCurrent(Input* input);  // nullptr: back to the idle one

    // Turns off SDL's mouse<->touch synthesis. Every Input does it when it is
    // made; SDL reads these hints live, so before or after SDL_Init both work.
    static void applySdlHints();

    // ---- feeding
    // An SDL_Event*. Positions go through `letterbox`, measured in window
    // points or in drawable pixels alike: touches come as fractions of the
    // window, and mouse points are turned into the same fractions first, so
    // HiDPI screens need nothing more.
    void handleSdlEvent(const void* sdlEvent, const Letterbox& letterbox);
    void pushPointer(const PointerEvent& e);
    // Fed once per frame, before the queue is applied; frame 0 is the first
    // beginFrame after this call. nullptr removes it.
    void setScript(std::shared_ptr<ScriptedInput> script);
    ScriptedInput* script() const { return script_.get(); }
    // Hears every event a script can play back, with the frame it takes
    // effect in (0: the first beginFrame after this call): pointer events as
    // they take effect (touches as they come, the left mouse button and the
    // mouse's moves while it is held as finger 0), keys and pad events as
    // they are applied (a stick within -1..1), and app events as they are
    // pushed, in the frame they reach the app before. What `moonwake
    // --record` writes as a script.
    using RecordedEvent = std::variant<PointerEvent, KeyEvent, PadEvent, platform::AppEvent>;
    using Recorder = std::function<void(long long frame, const RecordedEvent& e)>;
    void setRecorder(Recorder recorder);

    void beginFrame() override;
    void beforeUpdate() override;  // delivers the frame's presses

    // ---- keys and game controllers
    void pushKey(const KeyEvent& e);
    void pushPad(const PadEvent& e);
    // Lifecycle events that come with the input (a script's "app" lines) go
    // on at once to the sink, the app's lifecycle service; none: dropped.
    void setAppEventSink(std::function<void(platform::AppEvent)> sink) {
        appEventSink_ = std::move(sink);
    }
    void pushAppEvent(platform::AppEvent e) {
        // Between frames or while the script is fed: the coming frame's.
        if (recorder_) recorder_(recordFrame_ + 1, e);
        if (appEventSink_) appEventSink_(e);
    }

    bool key(Key k) const;      // held
    bool keyDown(Key k) const;  // went down this frame
    bool keyUp(Key k) const;    // went up this frame
    bool padButton(PadButton b) const;      // held on any pad
    bool padButtonDown(PadButton b) const;  // went down this frame on any pad
    int padCount() const;                   // pads connected
    // The left stick with the farthest deflection among the pads, after the
    // dead zone: (0, 0) at rest, length at most 1, y up.
    Vec2 leftStick() const;
    static constexpr float stickDeadZone = 0.2f;

    // What the keyboard and the pads ask the player's object to do: the
    // arrow keys or WASD give -1, 0 or 1 on each axis (a diagonal has length
    // 1), the left stick its deflection; together never longer than 1.
    Vec2 steering() const;
    // A component that steers with steering() claims it in each frame that
    // it does. In the frame after a claim, the arrows, WASD and the stick
    // steer and do not move the UI's focus; the d-pad and Tab still do.
    void claimSteering() { steeringClaimed_ = true; }
    bool steeringClaimed() const { return steeringClaimedBefore_; }

    // What the keys and pads ask of the UI, as edges of this frame:
    //   Up/Down/Left/Right  arrows, WASD, the d-pad, the left stick past half
    //                       way (arrows, WASD and stick not while steering
    //                       is claimed)
    //   Next / Previous     Tab / Shift+Tab
    //   Submit              Enter, Space, pad A
    //   Cancel              Escape, pad B
    //   Pause               Escape, P, pad Start
    //   PreviousPage / NextPage  Q / E, the pad's left / right shoulder (the
    //                       menu's previous and next planet)
    enum class Action {
        Up,
        Down,
        Left,
        Right,
        Next,
        Previous,
        Submit,
        Cancel,
        Pause,
        PreviousPage,
        NextPage,
        Count
    };
    bool actionDown(Action a) const;

    // A key, a pad button or a pointer went down this frame.
    bool playerActedThisFrame() const;

    // ---- touches, in the order they began
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int i) const { return touches_.at(static_cast<std::size_t>(i)).touch; }

    // ---- mouse: 0 left (or the primary finger), 1 right, 2 middle
    bool mouseButtonDown(int button) const;  // went down this frame
    bool mouseButton(int button) const;      // held
    bool mouseButtonUp(int button) const;    // went up this frame
    Vec2 mousePosition() const { return mousePosition_; }
    // The primary pointer: the mouse, which a phone's first finger drives.
    Vec2 pointerPosition() const { return mousePosition_; }

    // ---- UI and presses
    void setUiHitTest(UiHitTest test) { uiHitTest_ = std::move(test); }
    // Whether the pointer is over a UI widget: mousePointer for the mouse,
    // otherwise a touch's fingerId (false when no such touch).
    bool pointerOverUi(int pointerId = mousePointer) const;
    void setPickFunction(PickFunction pick) { pick_ = std::move(pick); }
    bool hasPickFunction() const { return static_cast<bool>(pick_); }
    // Off by default: a press on a collider does not know about the UI over
    // it (the menu's drag code checks its open panels itself). On: presses
    // that land on a UI widget reach no collider.
    void setUiBlocksPresses(bool block) { uiBlocksPresses_ = block; }
    bool uiBlocksPresses() const { return uiBlocksPresses_; }
    // The same block, held by a panel for as long as it covers the screen:
    // each hold is released once, and presses on UI reach no collider while
    // the setting above is on or any hold is. Holds are counted apart from
    // the setting, so two panels shown at once (one that saves and restores
    // the setting, one that holds) never switch the block off under each
    // other.
    void holdUiPressBlock() { ++uiPressHolds_; }
    void releaseUiPressBlock() {
        if (uiPressHolds_ > 0) --uiPressHolds_;
    }
    int uiPressBlockHolds() const { return uiPressHolds_; }

    // ---- tuning for tapCount
    static constexpr double multiTapSeconds = 0.3;
    static constexpr float multiTapDistance = 50.0f;  // logical pixels

private:
    struct Idle {};
    explicit Input(Idle);

    struct ActiveTouch {
        Touch touch;
        Vec2 lastFramePosition;
        bool fromMouse = false;  // the held mouse button's stand-in touch
        bool edgeThisFrame = false;
    };
    struct SdlFinger {
        long long touchId;
        long long fingerId;
        int id;
    };

    bool apply(const PointerEvent& e);  // false: must wait for the next frame
    bool applyTouch(const PointerEvent& e, bool fromMouse);
    bool applyMouse(const PointerEvent& e);
    ActiveTouch* findTouch(int fingerId, bool fromMouse);
    int freeFingerId() const;
    void cancelAll();
    void dispatchPresses();
    double clock() const;
    int sdlFingerId(long long touchId, long long fingerId, bool create);
    void releaseSdlFinger(long long touchId, long long fingerId);

    std::vector<ActiveTouch> touches_;
    std::deque<PointerEvent> queue_;
    std::vector<int> pressesThisFrame_;  // fingerIds that began this frame

    bool held_[3]{};
    bool down_[3]{};
    bool up_[3]{};
    Vec2 mousePosition_;
    // Which finger drives mouse button 0; -1 none. A real mouse press while
    // it is held is ignored, and the other way round.
    int mouseFinger_ = -1;
    bool mouseFromRealMouse_ = false;

    std::vector<SdlFinger> sdlFingers_;

    double lastTapTime_ = -1e9;
    Vec2 lastTapPosition_;
    int lastTapCount_ = 0;

    struct Pad {
        bool connected = false;
        bool held[static_cast<int>(PadButton::Count)]{};
        bool down[static_cast<int>(PadButton::Count)]{};
        Vec2 stick;  // raw
    };
    struct SdlPad {
        int instanceId;
        void* controller;  // SDL_GameController*
        int pad;
        Vec2 stick;  // as last heard, y up
    };
    using KeyOrPad = std::variant<KeyEvent, PadEvent>;
    bool applyKeyOrPad(const KeyOrPad& e);  // false: must wait for the next frame
    Pad& pad(int index);
    void updateActions();
    void releaseKeysAndPads();
    int sdlPadIndex(int instanceId) const;

    static constexpr int kKeys = static_cast<int>(Key::Count);
    bool keyHeld_[kKeys]{};
    bool keyDown_[kKeys]{};
    bool keyUp_[kKeys]{};
    std::vector<Pad> pads_;
    std::vector<SdlPad> sdlPads_;
    std::deque<KeyOrPad> keyQueue_;
    bool actions_[static_cast<int>(Action::Count)]{};
    int stickDirection_ = -1;  // the Action the stick points at, -1 none
    bool steeringClaimed_ = false;
    bool steeringClaimedBefore_ = false;
    std::function<void(platform::AppEvent)> appEventSink_;

    std::shared_ptr<ScriptedInput> script_;
    Recorder recorder_;
    long long recordFrame_ = -1;
    void record(const PointerEvent& e);
    void record(const KeyOrPad& e);
    PickFunction pick_;
    UiHitTest uiHitTest_;
    bool uiBlocksPresses_ = false;
    int uiPressHolds_ = 0;
};

// Short form for components.
inline Input& input() { return Input::current(); }

// One panel's hold on the current input's block of presses under UI, kept
// while the panel is shown: set(true) takes it once, set(false) gives it
// back once, however often either is called. The panel gives it back when it
// is disabled or destroyed.
class UiPressBlockHold {
public:
    void set(bool held) {
        if (held == held_) return;
        if (held)
            Input::current().holdUiPressBlock();
        else
            Input::current().releaseUiPressBlock();
        held_ = held;
    }
    bool held() const { return held_; }

private:
    bool held_ = false;
};

}  // namespace engine
