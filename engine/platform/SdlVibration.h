#pragma once
#include "engine/platform/Vibration.h"

struct _SDL_Haptic;

namespace engine::platform {

// Rumble on the first haptic device SDL finds (a game pad, mostly), opened
// on the first call. Without one each call writes a log line instead, so a
// developer still sees when the game would have buzzed.
class SdlVibration : public Vibration {
public:
    SdlVibration() = default;
    ~SdlVibration() override;
    SdlVibration(const SdlVibration&) = delete;
    SdlVibration& operator=(const SdlVibration&) = delete;

    void vibrate(int milliseconds) override;
    bool hasDevice();  // opens the device if not tried yet

private:
    void open();

    bool tried_ = false;
    bool subsystemUp_ = false;
    _SDL_Haptic* haptic_ = nullptr;
};

}  // namespace engine::platform
