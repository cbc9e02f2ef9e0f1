// What the graphics driver alone costs a windowed start, to tell it apart
// from the game's own: SDL's video, a 1920 x 1080 window and an accelerated
// renderer as the game makes them, and one frame drawn to a target texture
// the size of the screen and presented. With `--level` the frame also
// uploads and draws textures of the sizes of the 32 pictures level 1 shows
// (12 Mpixel), as its first frame does. Run it with hyperfine beside
// `moonwake --scene 2 --frames 1` (README, Performance); both print when
// their first frame was shown.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/startup/FirstFrameShown.h"

// Taken before main, as the game takes the start its log counts from.
const std::chrono::steady_clock::time_point processStarted = std::chrono::steady_clock::now();

int main(int argc, char** argv) {
    const bool level = argc > 1 && std::strcmp(argv[1], "--level") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl_window_only: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("moonwake", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1920, 1080,
                         SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1,
                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                                        SDL_RENDERER_PRESENTVSYNC)
               : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "sdl_window_only: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Texture* canvas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888,
                                            SDL_TEXTUREACCESS_TARGET, 1920, 1080);
    SDL_SetRenderTarget(renderer, canvas);
    SDL_SetRenderDrawColor(renderer, 12, 8, 30, 255);
    SDL_RenderClear(renderer);
    std::vector<SDL_Texture*> textures;
    if (level) {
        // Level 1's pictures by size: four 2048 x 1152 backdrops, two
        // 1024 x 768 nebulae and the rest.
        const int sizes[][3] = {{2048, 1152, 4}, {1024, 768, 2}, {512, 512, 1}, {384, 384, 3},
                                {256, 256, 1},   {192, 192, 2}, {512, 48, 1},  {160, 160, 1},
                                {144, 144, 1},   {128, 128, 4}, {120, 120, 1}, {112, 112, 1},
                                {96, 96, 2},     {64, 64, 3},   {64, 16, 1},   {48, 48, 1},
                                {32, 32, 2},     {24, 24, 1},   {16, 16, 1}};
        std::vector<Uint8> pixels;
        for (const auto& s : sizes) {
            pixels.assign(static_cast<std::size_t>(s[0]) * s[1] * 4, 0x80);
            for (int k = 0; k < s[2]; ++k) {
                SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                                   SDL_TEXTUREACCESS_STATIC, s[0], s[1]);
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                SDL_UpdateTexture(t, nullptr, pixels.data(), s[0] * 4);
                SDL_Rect dst{k * 40, k * 30, s[0] / 2, s[1] / 2};
                SDL_RenderCopy(renderer, t, nullptr, &dst);
                textures.push_back(t);
            }
        }
    }
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, canvas, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    // The game logs the same: "first frame shown N ms after the start".
    sayFirstFrameShown(processStarted);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyTexture(canvas);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
