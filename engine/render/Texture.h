#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// Pixels that can be drawn: kept in memory as straight-alpha RGBA (rows top to
// bottom) and uploaded to the renderer on the first draw, again after a change
// and again for a new renderer. Images therefore load before a window exists,
// headless runs draw the same pixels, and the UI can rebuild a text's pixels
// without caring which renderer shows them.
class Texture {
public:
    // `rgba` holds w * h * 4 bytes.
    static std::shared_ptr<Texture> fromRGBA(const std::uint8_t* rgba, int w, int h);
    // Copies an SDL_Surface of any pixel format (passed as void* so that this
    // header stays free of SDL; the UI hands over SDL_ttf's surfaces).
    static std::shared_ptr<Texture> fromSurface(const void* sdlSurface);
    // PNG (or anything SDL_image reads). Null with `error` on failure.
    static std::shared_ptr<Texture> load(const std::string& file, std::string& error);

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return rgba_; }
    // New pixels, same or another size; uploaded at the next draw.
    void update(const std::uint8_t* rgba, int w, int h);

    // Bilinear filtering when scaled (the software renderer always samples
    // nearest). Off for pixel art.
    bool smooth = true;

    // The renderer's copy, made or refreshed as needed. Engine-internal.
    SDL_Texture* upload(SDL_Renderer* renderer, unsigned rendererId) const;
    // Premultiplied ARGB words for the headless blitter, made on first use.
    const std::uint32_t* softPixels() const;

private:
    Texture() = default;
    std::vector<std::uint8_t> rgba_;
    int width_ = 0;
    int height_ = 0;
    mutable SDL_Texture* gpu_ = nullptr;
    mutable unsigned gpuRenderer_ = 0;  // id of the renderer that owns gpu_
    mutable int gpuWidth_ = 0;
    mutable int gpuHeight_ = 0;
    mutable bool dirty_ = true;
    mutable std::vector<std::uint32_t> soft_;
    mutable bool softDirty_ = true;
};

}  // namespace engine
