/*
 * Feeds each platform event to the shared AppState and acts on its answer: true from apply()
 * starts a suspension, false may mean the app is in front again. Suspending runs in a fixed order
 * of silence, checkpoint, then the notice to components. Two flags carry what outlives one event:
 * silence owed to the back key, and an absence whose return is still to be announced.
 */
#include "engine/app/AppLifecycle.h"

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/store/Store.h"

namespace engine {

AppLifecycle::AppLifecycle(World& world, Store* store, AudioSystem* audio, Input* input)
    : world_(world), store_(store), audio_(audio), input_(input) {
    platform::setAppState(&state_);
}

AppLifecycle::~AppLifecycle() {
    // The address check leaves alone a state that another lifecycle has registered since.
    if (&platform::appState() == &state_) platform::setAppState(nullptr);
}

void AppLifecycle::setSilenced(bool silenced) {
    if (audio_) audio_->setSilenced(silenced);
}

void AppLifecycle::post(platform::AppEvent e) {
    if (!state_.apply(e)) {
        if (state_.away()) return;
        // After Back, regaining focus alone keeps the silence; afterUpdate() lifts it on input.
        if (!silencedByBack_) setSilenced(false);
        if (wasAway_) {
            wasAway_ = false;
            world_.notifyAppResumed();
        }
        return;
    }
    if (state_.away()) wasAway_ = true;
    ++suspensions_;
    if (e == platform::AppEvent::Back) silencedByBack_ = true;
    setSilenced(true);
    Store& s = store_ ? *store_ : store();
    if (!s.checkpoint()) {
        // The store reports a write that fails itself; a log that cannot be
        // emptied only means the progress is in two files for now.
        ++failedCheckpoints_;
        // Later failures are only counted, so repeated suspensions don't fill the log.
        if (failedCheckpoints_ == 1) log::warn("store: %s", s.lastError().c_str());
    }
    world_.notifyAppSuspended();
}

void AppLifecycle::afterUpdate() {
    if (!silencedByBack_ || !input_ || !input_->playerActedThisFrame()) return;
    silencedByBack_ = false;
    if (!state_.away()) setSilenced(false);
}

}  // namespace engine
