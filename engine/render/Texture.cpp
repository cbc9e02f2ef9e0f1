#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/render/RenderIds.h"
#include "engine/render/SoftwareBlit.h"

namespace engine {

std::shared_ptr<Texture> Texture::fromRGBA(const std::uint8_t* rgba, int w, int h) {
    std::shared_ptr<Texture> t(new Texture());
    t->update(rgba, w, h);
    return t;
}

std::shared_ptr<Texture> Texture::fromSurface(const void* sdlSurface) {
    auto* src = static_cast<SDL_Surface*>(const_cast<void*>(sdlSurface));
    if (!src) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    std::shared_ptr<Texture> t(new Texture());
    t->width_ = rgba->w;
    t->height_ = rgba->h;
    t->rgba_.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(t->rgba_.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return t;
}

std::shared_ptr<Texture> Texture::load(const std::string& file, std::string& error) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) {
        error = file + ": cannot read image: " + IMG_GetError();
        return nullptr;
    }
    auto t = fromSurface(s);
    SDL_FreeSurface(s);
    if (!t) error = file + ": cannot convert image: " + SDL_GetError();
    return t;
}

Texture::~Texture() {
    if (gpu_ && render_ids::alive(gpuRenderer_)) SDL_DestroyTexture(gpu_);
}

void Texture::update(const std::uint8_t* rgba, int w, int h) {
    width_ = w > 0 ? w : 0;
    height_ = h > 0 ? h : 0;
    std::size_t n = static_cast<std::size_t>(width_) * height_ * 4;
    if (rgba && n)
        rgba_.assign(rgba, rgba + n);
    else
        rgba_.assign(n, 0);
    dirty_ = true;
    softDirty_ = true;
}

const std::uint32_t* Texture::softPixels() const {
    if (softDirty_) {
        soft_.resize(static_cast<std::size_t>(width_) * height_);
        soft::premultiply(rgba_.data(), soft_.data(), width_ * height_);
        softDirty_ = false;
    }
    return soft_.data();
}

SDL_Texture* Texture::upload(SDL_Renderer* renderer, unsigned rendererId) const {
    if (width_ == 0 || height_ == 0) return nullptr;
    if (gpu_ && gpuRenderer_ != rendererId) {
        // Made by another renderer: free it if that one still lives; if it
        // is gone, SDL freed the texture with it.
        if (render_ids::alive(gpuRenderer_)) SDL_DestroyTexture(gpu_);
        gpu_ = nullptr;
    }
    if (gpu_ && (gpuWidth_ != width_ || gpuHeight_ != height_)) {
        SDL_DestroyTexture(gpu_);
        gpu_ = nullptr;
    }
    if (!gpu_) {
        gpu_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                 width_, height_);
        if (!gpu_) return nullptr;
        SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
        gpuRenderer_ = rendererId;
        gpuWidth_ = width_;
        gpuHeight_ = height_;
        dirty_ = true;
    }
    if (dirty_) {
        SDL_UpdateTexture(gpu_, nullptr, rgba_.data(), width_ * 4);
        dirty_ = false;
    }
    SDL_SetTextureScaleMode(gpu_, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return gpu_;
}

}  // namespace engine
