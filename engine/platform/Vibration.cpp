/*
 * Keeps one vibration device for the whole program and looks it up on each vibrate() call, so a
 * newly installed one takes effect at once.
 */
#include "engine/platform/Vibration.h"

#include "engine/platform/Installed.h"
#include "engine/platform/SdlVibration.h"

namespace engine::platform {

namespace {
Installed<Vibration, SdlVibration> installedVibration;
}

Vibration& vibration() { return installedVibration.get(); }

Vibration* setVibration(Vibration* v) { return installedVibration.install(v); }

void vibrate(int milliseconds) { vibration().vibrate(milliseconds); }

}  // namespace engine::platform
