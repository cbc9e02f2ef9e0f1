#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

namespace engine::platform {

// Every SDL2 and SDL_ttf function the engine calls.
// clang-format off
#define MOONWAKE_SDL_FUNCTIONS(X)                                                              \
    X(SDL_ConvertPixels) X(SDL_ConvertSurfaceFormat) X(SDL_CreateRGBSurfaceWithFormatFrom)     \
    X(SDL_CreateRenderer) X(SDL_CreateSoftwareRenderer) X(SDL_CreateTexture)                   \
    X(SDL_CreateWindow) X(SDL_DestroyRenderer) X(SDL_DestroyTexture) X(SDL_DestroyWindow)      \
    X(SDL_DisableScreenSaver) X(SDL_EnableScreenSaver) X(SDL_FreeSurface)                      \
    X(SDL_GameControllerClose) X(SDL_GameControllerGetJoystick) X(SDL_GameControllerOpen)      \
    X(SDL_GetBasePath) X(SDL_GetCurrentAudioDriver) X(SDL_GetCurrentVideoDriver)               \
    X(SDL_GetDisplayBounds) X(SDL_GetDisplayUsableBounds) X(SDL_GetError)                      \
    X(SDL_GetRendererInfo) X(SDL_GetRendererOutputSize) X(SDL_GetWindowFlags)                  \
    X(SDL_GetWindowFromID) X(SDL_GetWindowPosition) X(SDL_GetWindowSize) X(SDL_HapticClose)    \
    X(SDL_HapticName) X(SDL_HapticOpen) X(SDL_HapticRumbleInit) X(SDL_HapticRumblePlay)        \
    X(SDL_InitSubSystem) X(SDL_JoystickInstanceID) X(SDL_LockSurface) X(SDL_LockTexture)       \
    X(SDL_NumHaptics) X(SDL_PollEvent) X(SDL_QuitSubSystem) X(SDL_RenderClear)                 \
    X(SDL_RenderCopyExF) X(SDL_RenderCopyF) X(SDL_RenderFillRectF) X(SDL_RenderFlush)          \
    X(SDL_RenderGeometry) X(SDL_RenderPresent) X(SDL_RenderReadPixels)                         \
    X(SDL_RenderSetClipRect) X(SDL_SetHint) X(SDL_SetRenderDrawBlendMode)                      \
    X(SDL_SetRenderDrawColor) X(SDL_SetRenderTarget) X(SDL_SetTextureAlphaMod)                 \
    X(SDL_SetTextureBlendMode) X(SDL_SetTextureColorMod) X(SDL_SetTextureScaleMode)            \
    X(SDL_SetWindowFullscreen) X(SDL_SetWindowIcon) X(SDL_SetWindowMinimumSize)                \
    X(SDL_UnlockSurface) X(SDL_UnlockTexture) X(SDL_UpdateTexture) X(SDL_WaitEventTimeout)     \
    X(SDL_WasInit) X(SDL_free)
#define MOONWAKE_TTF_FUNCTIONS(X)                                                              \
    X(TTF_CloseFont) X(TTF_FontHeight) X(TTF_FontLineSkip) X(TTF_Init) X(TTF_OpenFont)         \
    X(TTF_RenderUTF8_Blended) X(TTF_SetFontHinting) X(TTF_SizeUTF8) X(TTF_WasInit)
// clang-format on

// SDL2 and SDL_ttf, opened the first time something is drawn, a window or a
// sound device is opened, or a text is measured. Linking them cost every
// start about 15 ms and 50 shared objects (X11, Wayland, PulseAudio's
// client, FreeType, HarfBuzz, GLib), which a headless run that draws
// nothing never uses. The members carry the functions' own names, so calls
// read as they would against SDL directly: `sdl().SDL_CreateWindow(...)`.
struct SdlLibrary {
#define MOONWAKE_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    MOONWAKE_SDL_FUNCTIONS(MOONWAKE_SDL_MEMBER)
    MOONWAKE_TTF_FUNCTIONS(MOONWAKE_SDL_MEMBER)
#undef MOONWAKE_SDL_MEMBER
};

// The loaded table, or null with `error` naming the library or function that
// is missing. Loads once per process (thread-safe); later calls are cheap.
const SdlLibrary* loadSdl(std::string& error);

// Whether SDL has been loaded into this process; nothing made with it
// exists before.
bool sdlLoaded();

// The table, for code that holds something made with SDL (a window, a
// renderer, a font, an event) and so runs after loadSdl() succeeded. Loads
// it when that is not so, and ends the process naming what is missing if it
// cannot: a call into a library that is not there has no other outcome.
const SdlLibrary& sdl();

}  // namespace engine::platform
