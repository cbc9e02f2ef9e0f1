/*
 * Maps raw SDL events to the engine's AppEvent, first by event type, then by window event or key.
 */
#include "engine/platform/SdlAppEvents.h"

#include "engine/platform/SdlLibrary.h"

namespace engine::platform {

// Returns true only when out was written; for an event with no counterpart out keeps its old
// value. The pointer is dereferenced at once, so it must point to a real SDL_Event.
bool appEventFromSdl(const void* sdlEvent, AppEvent& out) {
    const SDL_Event& ev = *static_cast<const SDL_Event*>(sdlEvent);
    switch (ev.type) {
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out = AppEvent::FocusLost;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out = AppEvent::FocusGained;
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                    out = AppEvent::Minimized;
                    return true;
                // A minimised window can come back maximised, with no restore.
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    out = AppEvent::Restored;
                    return true;
                case SDL_WINDOWEVENT_HIDDEN:
                    out = AppEvent::Hidden;
                    return true;
                case SDL_WINDOWEVENT_SHOWN:
                    out = AppEvent::Shown;
                    return true;
                default:
                    return false;
            }
        case SDL_APP_WILLENTERBACKGROUND:
            out = AppEvent::WillEnterBackground;
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            out = AppEvent::DidEnterForeground;
            return true;
        case SDL_KEYDOWN:
            // Key repeats are dropped, so holding the back key down gives one Back rather than a
            // stream of them.
            if (ev.key.repeat || ev.key.keysym.scancode != SDL_SCANCODE_AC_BACK) return false;
            out = AppEvent::Back;
            return true;
        default:
            return false;
    }
}

// Calls through sdl(), which loads the library if that has not happened yet and aborts the process
// if it cannot.
void trapBackButton() { sdl().SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1"); }

}  // namespace engine::platform
