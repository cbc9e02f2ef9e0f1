/*
 * Reads pictures in two steps: load() takes just the size from the file and marks the texture
 * pending, and the pixels follow later. A pending texture waits as a weak pointer, either in the
 * queue of the background threads or in a shared list, and decodePending() empties both. Whichever
 * thread comes first reads the pixels in decodeNow() under the texture's own mutex; the others
 * then find the flag cleared. From those RGBA bytes upload() fills the renderer's texture,
 * softPixels() the premultiplied words and opaque() its answer, and each result is kept until
 * update() marks it stale.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>

#include "engine/platform/SdlLibrary.h"
#include "engine/render/DriverTime.h"
#include "engine/render/PixelFile.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderIds.h"
#include "engine/render/SoftwareBlit.h"

namespace engine {

using platform::sdl;

namespace {

// Textures loaded from files whose pixels have not been read yet.
struct PendingList {
    std::mutex mutex;
    std::vector<std::weak_ptr<Texture>> textures;
};

PendingList& pendingList() {
    static PendingList l;
    return l;
}

// Background decoding of pictures as they load (Texture::DecodingAhead).
class DecodeAhead {
public:
    void start() {
        std::lock_guard turn(startStop_);
        std::lock_guard lock(mutex_);
        // Only the first user starts threads; later ones just raise the count that stop() lowers
        // again.
        if (users_++ > 0) return;
        // Leave a core to the scene load that goes on meanwhile.
        const unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 9u) - 1;
        // An unknown core count is reported as 0 and gives one thread, 8 cores give 7, and 9 or
        // more give 8.
        for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { run(); });
    }
    // The last user gone: the threads finish the picture each is reading
    // and end; the queued ones go back to the list decodePending() reads.
    void stop() {
        // Held through the join below, so a start() from another thread cannot add workers while
        // stopping_ is still set; they would end at once.
        std::lock_guard turn(startStop_);
        std::vector<std::thread> ending;
        std::deque<std::weak_ptr<Texture>> queued;
        {
            std::lock_guard lock(mutex_);
            // With two users the count drops to 1 and the threads stay; only the drop from 1 to 0
            // goes on.
            if (users_ == 0 || --users_ > 0) return;
            stopping_ = true;
            // With workers_ empty, push() refuses from here on, so pictures loaded during the join
            // go to the pending list instead of a queue nobody serves.
            ending.swap(workers_);
            queued.swap(queue_);
        }
        wake_.notify_all();
        // The join has to run without mutex_, because a waking worker must take it to see
        // stopping_.
        for (auto& w : ending) w.join();
        {
            // Cleared only after every worker has ended; any earlier, one of them could miss the
            // stop and wait for good.
            std::lock_guard lock(mutex_);
            stopping_ = false;
        }
        PendingList& l = pendingList();
        std::lock_guard lock(l.mutex);
        for (auto& t : queued) l.textures.push_back(std::move(t));
    }
    bool on() {
        std::lock_guard lock(mutex_);
        return !workers_.empty();
    }
    // Queues `t` for a thread; false when no threads run.
    bool push(std::weak_ptr<Texture> t, void (*decode)(const Texture&)) {
        {
            std::lock_guard lock(mutex_);
            if (workers_.empty()) return false;
            // The queue holds weak pointers, so a texture dropped before its turn is freed and
            // never read.
            queue_.push_back(std::move(t));
            decode_ = decode;
        }
        wake_.notify_one();
        return true;
    }
    // What is still waiting for a thread, taken off the queue.
    std::vector<std::shared_ptr<Texture>> takeQueued() {
        // The strong pointers returned keep the textures alive while the caller decodes them;
        // those already gone are left out.
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<Texture>> out;
        for (auto& weak : queue_)
            if (auto t = weak.lock()) out.push_back(std::move(t));
        queue_.clear();
        return out;
    }
    // Threads still running are joined here, since destroying a joinable std::thread ends the
    // process. What is queued is dropped undecoded.
    ~DecodeAhead() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        for (auto& w : workers_) w.join();
    }

private:
    void run() {
        for (;;) {
            // Declared inside the loop, so the worker lets go of the texture before it waits
            // again.
            std::shared_ptr<Texture> t;
            void (*decode)(const Texture&) = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                // Tested before the queue is touched, so a stop leaves the remaining pictures to
                // others.
                if (stopping_) return;
                t = queue_.front().lock();
                queue_.pop_front();
                decode = decode_;
            }
            // Runs without mutex_, so several workers can decode at once and push() does not wait
            // for a picture to be read.
            if (t && decode) decode(*t);
        }
    }
    std::mutex startStop_;  // one start or stop at a time: a stop joins outside mutex_
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::weak_ptr<Texture>> queue_;
    std::vector<std::thread> workers_;
    void (*decode_)(const Texture&) = nullptr;
    int users_ = 0;  // DecodingAhead handles alive
    bool stopping_ = false;
};

DecodeAhead& decodeAheadPool() {
    static DecodeAhead pool;
    return pool;
}

}  // namespace

// Goes through update(), so a null pointer gives transparent pixels and a negative size counts as
// 0.
std::shared_ptr<Texture> Texture::fromRGBA(const std::uint8_t* rgba, int w, int h) {
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<Texture> t(new Texture());
    t->update(rgba, w, h);
    return t;
}

std::shared_ptr<Texture> Texture::fromSurface(const void* sdlSurface) {
    auto* src = static_cast<SDL_Surface*>(const_cast<void*>(sdlSurface));
    if (!src) return nullptr;
    SDL_Surface* rgba = sdl().SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    std::shared_ptr<Texture> t(new Texture());
    t->width_ = rgba->w;
    t->height_ = rgba->h;
    t->rgba_.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    sdl().SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row because a surface may pad its rows: 3 pixels take 12 bytes, yet the
        // pitch can be larger.
        std::memcpy(t->rgba_.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    sdl().SDL_UnlockSurface(rgba);
    sdl().SDL_FreeSurface(rgba);
    return t;
}

std::shared_ptr<Texture> Texture::load(const std::string& file, std::string& error) {
    int w = 0, h = 0;
    // The art tool's packed copy, when it is there and up to date, decodes
    // much faster than the PNG and holds the same pixels.
    std::string source = pixels::freshPackedFor(file);
    std::string unused;
    // A packed copy that cannot be read is not an error for the caller: its message is discarded
    // and the PNG is tried instead.
    if (source.empty() || !pixels::readSize(source, w, h, unused)) {
        source = file;
        if (!png::readSize(file, w, h, error)) return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture());
    // The size is known before any pixel is read, so layout can use it; decodeNow() later holds
    // the file to it.
    t->width_ = w;
    t->height_ = h;
    t->file_ = source;
    // Set before the texture is queued, since a worker may pick it up at once and would skip one
    // that is not pending.
    t->pending_.store(true, std::memory_order_release);
    // Read ahead on the background threads, or else with the others when a
    // frame first draws.
    if (!decodeAheadPool().push(t, [](const Texture& x) { x.pixels(); })) {
        PendingList& l = pendingList();
        std::lock_guard lock(l.mutex);
        l.textures.push_back(t);
    }
    return t;
}

Texture::DecodingAhead::DecodingAhead() { decodeAheadPool().start(); }

Texture::DecodingAhead::~DecodingAhead() { decodeAheadPool().stop(); }

bool Texture::decodingAhead() { return decodeAheadPool().on(); }

void Texture::decodeNow() const {
    std::lock_guard lock(decodeMutex_);
    // Checked again under the lock: a thread that waited here while another decoded finds the work
    // done.
    if (!pending_.load(std::memory_order_relaxed)) return;
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    // The suffix is 9 characters long; testing the length first keeps the subtraction from
    // wrapping round on short names.
    const bool packed = file_.size() > 9 && file_.compare(file_.size() - 9, 9, ".rgba.zst") == 0;
    const bool ok = packed ? pixels::read(file_, rgba, w, h, error) : png::read(file_, rgba, w, h, error);
    // The size must match what load() promised, because the uploads and conversions work out their
    // byte counts from width_ and height_.
    if (!ok || w != width_ || h != height_) {
        if (error.empty()) error = file_ + ": cannot read image: its size changed";
        std::fprintf(stderr, "%s\n", error.c_str());
        // Zeros in the promised size keep later readers within the buffer, and the file is not
        // tried again.
        rgba.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    }
    rgba_ = std::move(rgba);
    // Stored last: a thread that sees false through the acquire load in decode() also sees the
    // finished rgba_.
    pending_.store(false, std::memory_order_release);
}

// Returns when every texture it collected is decoded. One that a background worker is already
// reading is no longer in the queue, so it is not waited for here.
void Texture::decodePending() {
    std::vector<std::shared_ptr<Texture>> work;
    {
        PendingList& l = pendingList();
        std::lock_guard lock(l.mutex);
        // Entries whose texture is gone or has its pixels by now are dropped when the list is
        // cleared.
        for (auto& weak : l.textures)
            if (auto t = weak.lock(); t && t->pending_.load(std::memory_order_acquire))
                work.push_back(std::move(t));
        l.textures.clear();
    }
    for (auto& t : decodeAheadPool().takeQueued())
        if (t->pending_.load(std::memory_order_acquire)) work.push_back(std::move(t));
    if (work.empty()) return;
    // Largest first, so the threads finish together.
    std::sort(work.begin(), work.end(), [](const auto& a, const auto& b) {
        return static_cast<long>(a->width_) * a->height_ > static_cast<long>(b->width_) * b->height_;
    });
    // No more threads than pictures: 3 pictures on 8 cores use 3, and an unknown core count uses
    // 1.
    const unsigned threads = std::min<unsigned>(
        static_cast<unsigned>(work.size()), std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        // fetch_add gives each index to one thread only, so a quick thread simply takes more
        // pictures.
        for (std::size_t i; (i = next.fetch_add(1)) < work.size();) work[i]->decode();
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread takes a share itself.
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(run);
    run();
    for (auto& th : pool) th.join();
}

Texture::~Texture() {
    if (gpu_ && render_ids::alive(gpuRenderer_)) sdl().SDL_DestroyTexture(gpu_);
}

void Texture::update(const std::uint8_t* rgba, int w, int h) {
    {
        // New pixels replace what the file held.
        std::lock_guard lock(decodeMutex_);
        // Taking the lock waits for a decode in progress, so its result cannot overwrite the new
        // pixels; one that comes later sees the flag cleared and returns.
        pending_.store(false, std::memory_order_release);
    }
    width_ = w > 0 ? w : 0;
    height_ = h > 0 ? h : 0;
    std::size_t n = static_cast<std::size_t>(width_) * height_ * 4;
    if (rgba && n)
        rgba_.assign(rgba, rgba + n);
    else
        rgba_.assign(n, 0);
    // The three results derived from rgba_ go stale together. The renderer's texture itself is
    // kept, and upload() reuses it when the size is unchanged.
    dirty_ = true;
    softDirty_ = true;
    opaque_ = -1;
}

bool Texture::opaque() const {
    if (opaque_ < 0) {
        decode();
        bool all = !rgba_.empty();
        // Alpha is byte 3 of each group of four; a single 254 ends the scan with false. An image
        // without pixels does not count as opaque.
        for (std::size_t i = 3; all && i < rgba_.size(); i += 4) all = rgba_[i] == 255;
        opaque_ = all ? 1 : 0;
    }
    return opaque_ == 1;
}

const std::uint32_t* Texture::softPixels() const {
    decode();
    if (softDirty_) {
        // The returned pointer can dangle once update() has changed the size and this runs again.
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
        if (render_ids::alive(gpuRenderer_)) sdl().SDL_DestroyTexture(gpu_);
        gpu_ = nullptr;
    }
    // An SDL texture has a fixed size, so other dimensions need a new one.
    if (gpu_ && (gpuWidth_ != width_ || gpuHeight_ != height_)) {
        sdl().SDL_DestroyTexture(gpu_);
        gpu_ = nullptr;
    }
    if (!gpu_) {
        driver_time::Scope inDriver;
        gpu_ = sdl().SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       width_, height_);
        if (!gpu_) return nullptr;
        sdl().SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
        gpuRenderer_ = rendererId;
        gpuWidth_ = width_;
        gpuHeight_ = height_;
        // A new texture has no defined contents, so the pixels must be sent even if they have not
        // changed.
        dirty_ = true;
    }
    if (dirty_) {
        // Decoded before the scope below opens, so reading the file falls outside it.
        decode();
        driver_time::Scope inDriver;
        sdl().SDL_UpdateTexture(gpu_, nullptr, rgba_.data(), width_ * 4);
        dirty_ = false;
    }
    // Set on every call, because `smooth` is a public field that can change without marking
    // anything dirty.
    sdl().SDL_SetTextureScaleMode(gpu_, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return gpu_;
}

}  // namespace engine
