// Level 1's first frame written directly on SDL2, SDL_mixer and SDL_ttf: what
// the game's windowed start is measured against (bench_first_frame, README,
// Performance). It does what that frame needs and nothing else, each the
// quick way: video and audio only (no pads, no sensors), the sound device
// opened through SDL_mixer at the game's rate, format and buffer, the title
// font opened, the window placed and sized as the game places it, the same
// renderer flags and 1920 x 1080 target texture, and the one picture that
// frame shows (the loading cover, opaque over the whole screen: the level
// is under it until it fades) read from the art tool's packed copy, as the
// game reads it, uploaded, drawn and presented. It prints when that frame
// was shown, as the game logs it.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/startup/FirstFrameShown.h"
#include "engine/render/WindowFit.h"

namespace {

// Taken before main, as the game takes the start its log counts from.
const std::chrono::steady_clock::time_point processStarted = std::chrono::steady_clock::now();

// "MWPX", width, height (32-bit little endian), one Zstandard frame of RGBA.
bool readPacked(const std::string& file, std::vector<std::uint8_t>& rgba, int& w, int& h) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "MWPX", 4) != 0) return false;
    std::uint32_t size[2];
    std::memcpy(size, bytes.data() + 4, sizeof size);
    w = static_cast<int>(size[0]);
    h = static_cast<int>(size[1]);
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    const std::size_t got =
        ZSTD_decompress(rgba.data(), rgba.size(), bytes.data() + 12, bytes.size() - 12);
    return !ZSTD_isError(got) && got == rgba.size();
}

int fail(const char* what) {
    std::fprintf(stderr, "sdl_first_frame: %s: %s\n", what, SDL_GetError());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string art = argc > 1 ? argv[1] : MOONWAKE_GENERATED_DIR "/art";
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return fail("SDL_Init");
    // A machine without sound plays on, as the game does.
    const bool sound = Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) == 0;
    if (sound) Mix_AllocateChannels(32);
    if (TTF_Init() != 0) return fail("TTF_Init");
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", 48);
    if (!font) return fail("TTF_OpenFont");

    SDL_Rect usable{}, bounds{};
    SDL_GetDisplayUsableBounds(0, &usable);
    SDL_GetDisplayBounds(0, &bounds);
    const engine::ScreenRect place = engine::firstWindowPlace(
        {usable.x, usable.y, usable.w, usable.h}, {bounds.x, bounds.y, bounds.w, bounds.h});
    SDL_Window* window = SDL_CreateWindow("moonwake", place.x, place.y, place.w, place.h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return fail("SDL_CreateWindow");
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) return fail("SDL_CreateRenderer");
    SDL_Texture* canvas =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1920, 1080);
    if (!canvas) return fail("canvas");
    SDL_SetTextureScaleMode(canvas, SDL_ScaleModeLinear);

    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    if (!readPacked(art + "/ui/cover.rgba.zst", pixels, w, h)) {
        std::fprintf(stderr, "sdl_first_frame: cannot read %s/ui/cover.rgba.zst\n", art.c_str());
        return 1;
    }
    SDL_Texture* cover =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!cover) return fail("cover");
    SDL_SetTextureBlendMode(cover, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(cover, SDL_ScaleModeLinear);
    SDL_UpdateTexture(cover, nullptr, pixels.data(), w * 4);

    SDL_SetRenderTarget(renderer, canvas);
    SDL_RenderCopy(renderer, cover, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const float scale = std::min(ow / 1920.0f, oh / 1080.0f);
    const SDL_FRect dst{(ow - 1920 * scale) / 2, (oh - 1080 * scale) / 2, 1920 * scale,
                        1080 * scale};
    SDL_RenderCopyF(renderer, canvas, nullptr, &dst);
    SDL_RenderPresent(renderer);
    sayFirstFrameShown(processStarted);

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_DestroyTexture(cover);
    SDL_DestroyTexture(canvas);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_CloseFont(font);
    TTF_Quit();
    if (sound) Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
