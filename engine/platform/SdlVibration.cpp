#include "engine/platform/SdlVibration.h"

#include <SDL.h>

#include "engine/platform/Log.h"

namespace engine::platform {

SdlVibration::~SdlVibration() {
    // After SDL_Quit the handle is already gone; SDL_WasInit tells.
    if (subsystemUp_ && SDL_WasInit(SDL_INIT_HAPTIC)) {
        if (haptic_) SDL_HapticClose(haptic_);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
}

void SdlVibration::open() {
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        log::info("vibration: no haptics (%s)", SDL_GetError());
        return;
    }
    subsystemUp_ = true;
    if (SDL_NumHaptics() < 1) return;
    haptic_ = SDL_HapticOpen(0);
    if (!haptic_) {
        log::info("vibration: cannot open %s (%s)", SDL_HapticName(0), SDL_GetError());
        return;
    }
    if (SDL_HapticRumbleInit(haptic_) != 0) {
        log::info("vibration: %s has no rumble (%s)", SDL_HapticName(0), SDL_GetError());
        SDL_HapticClose(haptic_);
        haptic_ = nullptr;
    }
}

bool SdlVibration::hasDevice() {
    if (!tried_) open();
    return haptic_ != nullptr;
}

void SdlVibration::vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    if (!hasDevice()) {
        log::info("vibrate %d ms (no haptic device)", milliseconds);
        return;
    }
    if (SDL_HapticRumblePlay(haptic_, 0.75f, static_cast<Uint32>(milliseconds)) != 0)
        log::info("vibrate %d ms failed: %s", milliseconds, SDL_GetError());
}

}  // namespace engine::platform
