#pragma once
#include <span>

namespace engine::platform {

// What the platform tells the app about itself between frames. The windowed
// loop turns SDL's window and app events into these; scripted input and
// tests post them directly.
enum class AppEvent {
    FocusLost,
    FocusGained,
    Minimized,
    Restored,
    Hidden,
    Shown,
    WillEnterBackground,  // a phone's home button, a call: the app may be killed next
    DidEnterForeground,
    Back,  // the system's back key (a phone's back button)
};
std::span<const char* const> enumNames(AppEvent);

// Whether the app is in front of the player. Away while it has lost the
// focus, is minimised, or has been sent to the background; asleep (nothing
// of it can be seen, so the windowed loop waits for events instead of
// drawing) while minimised, hidden or in the background.
//
// Hiding alone does not suspend: a window is hidden and shown again while it
// is being placed at the start, and a window that is really hidden away has
// lost the focus as well.
class AppState {
public:
    // Applies the event; true when it takes the app from the player (focus
    // lost, minimised, background, the back key), which pauses a level,
    // silences the sound and saves. The back key leaves the app in front: it
    // suspends without making the app away.
    bool apply(AppEvent e);

    bool focused() const { return focused_; }
    bool away() const { return !focused_ || minimized_ || background_; }
    bool asleep() const { return minimized_ || hidden_ || background_; }

    static bool suspends(AppEvent e);

private:
    bool focused_ = true;
    bool minimized_ = false;
    bool hidden_ = false;
    bool background_ = false;
};

// The app's state for the game's components (an in-front stand-in until the
// runner sets one).
const AppState& appState();
void setAppState(const AppState* state);

}  // namespace engine::platform
