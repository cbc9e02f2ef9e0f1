/*
 * Keeps the app's focus, minimised, hidden and background flags up to date from platform events.
 * apply() changes at most one flag per event and then asks suspends() whether the player has lost
 * the app; appState() gives the game the installed state to read.
 */
#include "engine/platform/AppState.h"

#include <array>

#include "engine/platform/Installed.h"

namespace engine::platform {

namespace {

// Same order as AppEvent: index 2, "minimized", is AppEvent::Minimized. A new event needs its name
// at the matching place.
constexpr std::array<const char*, 9> kNames{"focus-lost", "focus-gained", "minimized",
                                            "restored",   "hidden",       "shown",
                                            "background", "foreground",   "back"};

Installed<const AppState, AppState> installedState;

}  // namespace

std::span<const char* const> enumNames(AppEvent) { return kNames; }

bool AppState::suspends(AppEvent e) {
    switch (e) {
        case AppEvent::FocusLost:
        case AppEvent::Minimized:
        case AppEvent::WillEnterBackground:
        case AppEvent::Back:
            return true;
        default:
            return false;
    }
}

bool AppState::apply(AppEvent e) {
    switch (e) {
        case AppEvent::FocusLost:
            focused_ = false;
            break;
        case AppEvent::FocusGained:
            focused_ = true;
            break;
        case AppEvent::Minimized:
            minimized_ = true;
            break;
        case AppEvent::Restored:
            minimized_ = false;
            break;
        case AppEvent::Hidden:
            hidden_ = true;
            break;
        case AppEvent::Shown:
            hidden_ = false;
            break;
        case AppEvent::WillEnterBackground:
            background_ = true;
            break;
        case AppEvent::DidEnterForeground:
            background_ = false;
            break;
        case AppEvent::Back:
            break;
    }
    // Depends on the event alone, not on the flags, so a second FocusLost in a row returns true
    // again.
    return suspends(e);
}

const AppState& appState() { return installedState.get(); }

void setAppState(const AppState* state) { installedState.install(state); }

}  // namespace engine::platform
