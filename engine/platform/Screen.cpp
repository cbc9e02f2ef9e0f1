#include "engine/platform/Screen.h"

#include "engine/platform/SdlLibrary.h"

namespace engine::platform {
namespace {
bool g_keptOn = false;
}

void keepScreenOn(bool on) {
    g_keptOn = on;
    // Without a video subsystem (headless runs, tests) there is no screen
    // to keep awake; the flag is still remembered.
    if (!sdlLoaded() || sdl().SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (on)
        sdl().SDL_DisableScreenSaver();
    else
        sdl().SDL_EnableScreenSaver();
}

bool screenKeptOn() { return g_keptOn; }

}  // namespace engine::platform
