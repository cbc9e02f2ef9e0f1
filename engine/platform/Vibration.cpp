#include "engine/platform/Vibration.h"

#include "engine/platform/SdlVibration.h"

namespace engine::platform {

namespace {
Vibration* installed = nullptr;
}

Vibration& vibration() {
    if (installed) return *installed;
    static SdlVibration desktop;
    return desktop;
}

Vibration* setVibration(Vibration* v) {
    Vibration* previous = installed;
    installed = v;
    return previous;
}

void vibrate(int milliseconds) { vibration().vibrate(milliseconds); }

}  // namespace engine::platform
