#pragma once

namespace engine::platform {

// Keeps the display awake (no screen saver, no dimming) while `on`, as a
// game that is watched more than touched needs.
void keepScreenOn(bool on);
bool screenKeptOn();

}  // namespace engine::platform
