#pragma once
#include "engine/platform/AppState.h"

namespace engine::platform {

// The app event an SDL_Event* stands for, if any: the window's focus,
// minimising (and restoring or maximising after it), hiding and showing,
// the phone's background and foreground, and the back key (AC_BACK, which
// SDL reports for a phone's back button once it is asked to keep it; see
// trapBackButton).
bool appEventFromSdl(const void* sdlEvent, AppEvent& out);

// Asks SDL to hand the back button to the app instead of closing it.
void trapBackButton();

}  // namespace engine::platform
