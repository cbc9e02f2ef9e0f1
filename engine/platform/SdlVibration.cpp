/*
 * Opens the first haptic device on demand and plays rumbles on it, logging a line when a rumble
 * cannot play.
 */
#include "engine/platform/SdlVibration.h"

#include "engine/platform/Log.h"
#include "engine/platform/SdlLibrary.h"

namespace engine::platform {

SdlVibration::~SdlVibration() {
    // After SDL_Quit the handle is already gone; SDL_WasInit tells.
    if (subsystemUp_ && sdl().SDL_WasInit(SDL_INIT_HAPTIC)) {
        if (haptic_) sdl().SDL_HapticClose(haptic_);
        sdl().SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
}

void SdlVibration::open() {
    // Set before any step can fail, so a missing library or device is not searched for again on
    // later calls.
    tried_ = true;
    std::string why;
    if (!loadSdl(why)) {
        log::info("vibration: no haptics (%s)", why.c_str());
        return;
    }
    if (sdl().SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        log::info("vibration: no haptics (%s)", sdl().SDL_GetError());
        return;
    }
    // Recorded even if no device turns up, since the destructor has to balance the successful
    // init.
    subsystemUp_ = true;
    if (sdl().SDL_NumHaptics() < 1) return;
    haptic_ = sdl().SDL_HapticOpen(0);
    if (!haptic_) {
        log::info("vibration: cannot open %s (%s)", sdl().SDL_HapticName(0), sdl().SDL_GetError());
        return;
    }
    if (sdl().SDL_HapticRumbleInit(haptic_) != 0) {
        log::info("vibration: %s has no rumble (%s)", sdl().SDL_HapticName(0),
                  sdl().SDL_GetError());
        // A device without rumble is of no use here, and the null handle makes hasDevice() return
        // false.
        sdl().SDL_HapticClose(haptic_);
        haptic_ = nullptr;
    }
}

bool SdlVibration::hasDevice() {
    if (!tried_) open();
    return haptic_ != nullptr;
}

void SdlVibration::vibrate(int milliseconds) {
    // A negative length would wrap in the Uint32 cast below: -1 would become 4294967295 ms.
    if (milliseconds <= 0) return;
    if (!hasDevice()) {
        log::info("vibrate %d ms (no haptic device)", milliseconds);
        return;
    }
    if (sdl().SDL_HapticRumblePlay(haptic_, 0.75f, static_cast<Uint32>(milliseconds)) != 0)
        log::info("vibrate %d ms failed: %s", milliseconds, sdl().SDL_GetError());
}

}  // namespace engine::platform
