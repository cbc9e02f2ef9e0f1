#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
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
    // A PNG file. Only its header is read here (null with `error` when the
    // file is missing or not a PNG); the pixels are decoded when first
    // needed, or earlier by decodePending(). A run that never draws never
    // decodes them.
    static std::shared_ptr<Texture> load(const std::string& file, std::string& error);
    // Decodes every loaded texture whose pixels are still in its file, on a
    // few threads at once: the renderer calls this before a frame it draws.
    static void decodePending();
    // While one of these lives, each loaded picture is decoded at once on
    // background threads, while the scene that names it goes on loading:
    // a windowed game holds one for its run, since it draws every frame. A
    // frame then waits only for the pictures it draws, not for all of them.
    // When the last one goes, the pictures being read are finished, the
    // threads end and what is still queued waits for decodePending() again,
    // so a later game in the same process (a headless one, a test) decodes
    // only what it draws and says nothing from another thread.
    class DecodingAhead {
    public:
        DecodingAhead();
        ~DecodingAhead();
        DecodingAhead(const DecodingAhead&) = delete;
        DecodingAhead& operator=(const DecodingAhead&) = delete;
    };
    static bool decodingAhead();

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels are in memory (not waiting in the file).
    bool decoded() const { return !pending_.load(std::memory_order_acquire); }
    const std::vector<std::uint8_t>& pixels() const {
        decode();
        return rgba_;
    }
    // New pixels, same or another size; uploaded at the next draw.
    void update(const std::uint8_t* rgba, int w, int h);

    // Bilinear filtering when scaled (the software renderer always samples
    // nearest). Off for pixel art.
    bool smooth = true;

    // Every pixel has full alpha: a draw of it hides what is under it.
    // Worked out once for the pixels it holds.
    bool opaque() const;

    // The renderer's copy, made or refreshed as needed. Engine-internal.
    SDL_Texture* upload(SDL_Renderer* renderer, unsigned rendererId) const;
    // That copy is on the renderer and holds the current pixels.
    bool uploaded(unsigned rendererId) const { return gpu_ && gpuRenderer_ == rendererId && !dirty_; }
    // Premultiplied ARGB words for the headless blitter, made on first use.
    const std::uint32_t* softPixels() const;

private:
    Texture() = default;
    // Reads the pixels from file_ if they are not in memory yet. A file that
    // turns out damaged leaves the texture transparent and says so once.
    void decode() const {
        if (pending_.load(std::memory_order_acquire)) decodeNow();
    }
    void decodeNow() const;

    mutable std::vector<std::uint8_t> rgba_;
    std::string file_;                       // where pending pixels are read from
    mutable std::atomic<bool> pending_{false};
    mutable std::mutex decodeMutex_;
    int width_ = 0;
    int height_ = 0;
    mutable SDL_Texture* gpu_ = nullptr;
    mutable unsigned gpuRenderer_ = 0;  // id of the renderer that owns gpu_
    mutable int gpuWidth_ = 0;
    mutable int gpuHeight_ = 0;
    mutable bool dirty_ = true;
    mutable std::vector<std::uint32_t> soft_;
    mutable bool softDirty_ = true;
    mutable signed char opaque_ = -1;  // unknown until asked
};

}  // namespace engine
