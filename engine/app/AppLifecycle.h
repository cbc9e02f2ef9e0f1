#pragma once
#include <cstdint>

#include "engine/core/World.h"
#include "engine/platform/AppState.h"

namespace engine {

class AudioSystem;
class Input;
class Store;

// What the app does when the platform takes it from the player. Every
// suspending event (focus lost, minimised, sent to the background, the back
// key) silences the sound, saves the store with a full checkpoint
// and calls onAppSuspended on every live component, which is how a level
// opens its pause screen; the game itself is resumed only by the player.
//
// The sound comes back once the app is in front again (focused, restored, in
// the foreground). The back key leaves the app in front, so after it the
// sound comes back with the player's next key, pad button or press.
// Components hear onAppResumed when an app that was away is in front again.
//
// Events are handled when they are posted (the windowed loop posts them as
// SDL delivers them, between frames): a phone may kill an app soon after
// telling it that it goes to the background.
class AppLifecycle : public System {
public:
    AppLifecycle(World& world, Store* store, AudioSystem* audio, Input* input);
    ~AppLifecycle() override;
    AppLifecycle(const AppLifecycle&) = delete;
    AppLifecycle& operator=(const AppLifecycle&) = delete;

    void post(platform::AppEvent e);
    void afterUpdate() override;  // the player's input after the back key

    const platform::AppState& state() const { return state_; }
    // Suspending events handled so far, and checkpoints that failed.
    std::int64_t suspensions() const { return suspensions_; }
    std::int64_t failedCheckpoints() const { return failedCheckpoints_; }

private:
    void setSilenced(bool silenced);

    World& world_;
    Store* store_;
    AudioSystem* audio_;
    Input* input_;
    platform::AppState state_;
    bool silencedByBack_ = false;  // until the player's next input
    bool wasAway_ = false;         // components were told; they hear of the return
    std::int64_t suspensions_ = 0;
    std::int64_t failedCheckpoints_ = 0;
};

}  // namespace engine
