#include "engine/render/RenderSystem.h"

#include <strings.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/platform/Log.h"
#include "engine/platform/SdlLibrary.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/DriverTime.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderIds.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowFit.h"

namespace engine {

using platform::sdl;

bool RenderSystem::startVideo(std::string& why) {
    if (!platform::loadSdl(why)) return false;
    driver_time::Scope inDriver;
    if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = sdl().SDL_GetError();
        return false;
    }
    const char* driver = sdl().SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool invisible =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !(asked && strcasecmp(asked, driver) == 0)) {
        why = std::string("no display (SDL found only its ") + driver + " video driver)";
        sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

void RenderSystem::stopVideo() {
    if (platform::sdlLoaded()) sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

RenderSystem::RenderSystem() : RenderSystem(Options{}) {}

RenderSystem::RenderSystem(Options options) { init(std::move(options)); }

RenderSystem::~RenderSystem() { shutdown(); }

void RenderSystem::init(Options options) {
    mode_ = options.mode;
    fullscreen_ = options.fullscreen;
    drawEveryFrame_ = options.drawEveryFrame;
    if (mode_ == Mode::None) {
        ok_ = true;
        return;
    }
    if (mode_ == Mode::Headless) {
        // The software renderer draws into plain memory: no video driver, no
        // display, nothing to initialise. It is made for the first frame
        // drawn (makeHeadlessRenderer), so a run that draws nothing never
        // loads SDL.
        headlessWidth_ = std::max(1, options.width);
        headlessHeight_ = std::max(1, options.height);
    } else {
        std::string why;
        if (!startVideo(why)) {
            error_ = why;
            mode_ = Mode::None;
            return;
        }
        ownsVideoSubsystem_ = true;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        int w = options.width, h = options.height;
        if (w <= 0 || h <= 0) {
            SDL_Rect usable{}, bounds{};
            if (sdl().SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
            if (sdl().SDL_GetDisplayBounds(0, &bounds) != 0) bounds = usable;
            const ScreenRect place = firstWindowPlace({usable.x, usable.y, usable.w, usable.h},
                                                      {bounds.x, bounds.y, bounds.w, bounds.h});
            x = place.x;
            y = place.y;
            w = place.w;
            h = place.h;
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        {
            driver_time::Scope inDriver;
            window_ = sdl().SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
        }
        if (!window_) {
            error_ = std::string("window: ") + sdl().SDL_GetError();
            shutdown();
            mode_ = Mode::None;
            return;
        }
        sdl().SDL_SetWindowMinimumSize(window_, 320, 180);
        // Given to the window once its first frame is shown: nobody waits
        // for the title bar's picture.
        icon_ = options.icon;
        driver_time::Scope inDriver;
        Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
        renderer_ = sdl().SDL_CreateRenderer(window_, -1, rflags);
        if (!renderer_) renderer_ = sdl().SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_)
            canvas_ = sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_TARGET, Letterbox::logicalWidth,
                                              Letterbox::logicalHeight);
        if (!renderer_ || !canvas_) {
            error_ = std::string("renderer: ") + sdl().SDL_GetError();
            shutdown();
            mode_ = Mode::None;
            return;
        }
        sdl().SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeLinear);
    }
    rendererId_ = render_ids::open();
    updateLetterbox();
    ok_ = true;
}

void RenderSystem::setIcon() {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::string why;
    if (png::read(icon_, rgba, w, h, why)) {
        if (SDL_Surface* icon = sdl().SDL_CreateRGBSurfaceWithFormatFrom(
                rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
            sdl().SDL_SetWindowIcon(window_, icon);
            sdl().SDL_FreeSurface(icon);
        }
    }
    icon_.clear();
}

std::string RenderSystem::videoDriver() const {
    if (!window_) return "none";
    const char* d = sdl().SDL_GetCurrentVideoDriver();
    return d ? d : "unknown";
}

std::string RenderSystem::windowPlace() const {
    if (!window_) return "none";
    int x = 0, y = 0, w = 0, h = 0;
    sdl().SDL_GetWindowPosition(window_, &x, &y);
    sdl().SDL_GetWindowSize(window_, &w, &h);
    const bool full = (sdl().SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    return (full ? "fullscreen " : "") + std::to_string(w) + "x" + std::to_string(h) + " at " +
           std::to_string(x) + "," + std::to_string(y);
}

bool RenderSystem::makeHeadlessRenderer() {
    if (renderer_) return true;
    if (mode_ != Mode::Headless || headlessFailed_) return false;
    headlessFailed_ = true;  // until it works: one try, one message
    std::string why;
    if (!platform::loadSdl(why)) {
        log::warn("headless renderer: %s", why.c_str());
        return false;
    }
    const int w = headlessWidth_, h = headlessHeight_;
    // The frame's memory comes straight from the kernel: already zero,
    // and paged in only where a drawn frame writes (SDL's own surfaces clear
    // theirs, some 2,000 page faults).
    const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pixels != MAP_FAILED) {
        surface_ = sdl().SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        if (!surface_) munmap(pixels, bytes);
    }
    if (surface_) renderer_ = sdl().SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        log::warn("headless renderer: %s", sdl().SDL_GetError());
        return false;
    }
    headlessFailed_ = false;
    return true;
}

std::string RenderSystem::rendererName() const {
    // Headless frames are drawn by SDL's software renderer, made for the
    // first of them.
    if (!renderer_ && mode_ == Mode::Headless) return "software";
    SDL_RendererInfo info{};
    if (!renderer_ || sdl().SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "none";
    return info.name;
}

void RenderSystem::shutdown() {
    if (rendererId_) render_ids::close(rendererId_);
    rendererId_ = 0;
    renderer2D_.detach();
    // The renderer frees every texture made on it (videoTexture_, canvas_).
    if (renderer_) sdl().SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    canvas_ = nullptr;
    videoTexture_ = nullptr;
    if (surface_) {
        // Made over memory of our own (init), which SDL leaves to us.
        void* pixels = surface_->pixels;
        const std::size_t bytes = static_cast<std::size_t>(surface_->h) * surface_->pitch;
        sdl().SDL_FreeSurface(surface_);
        munmap(pixels, bytes);
    }
    surface_ = nullptr;
    if (window_) sdl().SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ownsVideoSubsystem_) sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideoSubsystem_ = false;
}

void RenderSystem::updateLetterbox() {
    int w = Letterbox::logicalWidth, h = Letterbox::logicalHeight;
    if (mode_ == Mode::Headless) {
        w = headlessWidth_;
        h = headlessHeight_;
    } else if (renderer_) {
        sdl().SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    letterbox_.windowWidth = std::max(1, w);
    letterbox_.windowHeight = std::max(1, h);
}

// ---- events and coordinates

bool RenderSystem::handleEvent(const void* sdlEvent) {
    const auto* e = static_cast<const SDL_Event*>(sdlEvent);
    if (!e || !window_) return false;
    switch (e->type) {
        case SDL_WINDOWEVENT:
            if (e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e->window.event == SDL_WINDOWEVENT_RESIZED ||
                e->window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                updateLetterbox();
            return false;
        case SDL_KEYDOWN:
            if (e->key.keysym.sym == SDLK_F11) {
                if (!e->key.repeat) setFullscreen(!fullscreen_);
                return true;
            }
            return false;
        case SDL_RENDER_DEVICE_RESET:
            // Every texture on the renderer is gone: a new id makes each
            // Texture upload itself again, and the canvas is remade.
            render_ids::close(rendererId_);
            rendererId_ = render_ids::open();
            videoTexture_ = nullptr;
            videoTextureWidth_ = videoTextureHeight_ = 0;
            canvas_ = sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_TARGET, Letterbox::logicalWidth,
                                              Letterbox::logicalHeight);
            if (canvas_) sdl().SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeLinear);
            updateLetterbox();
            return false;
        default:
            return false;
    }
}

void RenderSystem::setFullscreen(bool on) {
    fullscreen_ = on;
    if (window_) {
        sdl().SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        updateLetterbox();
    }
}

Vec2 RenderSystem::windowToScreen(Vec2 p) const {
    // SDL reports pointer positions in window points; on HiDPI screens the
    // drawable has more pixels than the window has points.
    if (window_) {
        int ww = 0, wh = 0;
        sdl().SDL_GetWindowSize(window_, &ww, &wh);
        if (ww > 0 && wh > 0) {
            p.x *= static_cast<float>(letterbox_.windowWidth) / ww;
            p.y *= static_cast<float>(letterbox_.windowHeight) / wh;
        }
    }
    Vec2 l = letterbox_.toLogical(p);
    return {l.x, Letterbox::logicalHeight - l.y};
}

Vec2 RenderSystem::normalizedToScreen(Vec2 n) const {
    Vec2 px{n.x * letterbox_.windowWidth, n.y * letterbox_.windowHeight};
    Vec2 l = letterbox_.toLogical(px);
    return {l.x, Letterbox::logicalHeight - l.y};
}

// ---- overlays and video

int RenderSystem::addOverlay(int sortKey, Overlay draw) {
    int id = nextOverlayId_++;
    OverlayEntry e{id, sortKey, std::move(draw)};
    // After every entry with a key not above this one: equal keys keep the
    // order they were added in.
    auto at = std::upper_bound(overlays_.begin(), overlays_.end(), sortKey,
                               [](int k, const OverlayEntry& o) { return k < o.sortKey; });
    overlays_.insert(at, std::move(e));
    return id;
}

void RenderSystem::removeOverlay(int id) {
    overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(),
                                   [id](const OverlayEntry& o) { return o.id == id; }),
                    overlays_.end());
}

void RenderSystem::submitFullscreenFrame(const std::uint8_t* rgba, int w, int h) {
    if (!rgba || w <= 0 || h <= 0) return;
    videoWidth_ = w;
    videoHeight_ = h;
    if (!renderer_ && !makeHeadlessRenderer()) return;
    if (!videoTexture_ || videoTextureWidth_ != w || videoTextureHeight_ != h) {
        if (videoTexture_) sdl().SDL_DestroyTexture(videoTexture_);
        videoTexture_ = sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                                SDL_TEXTUREACCESS_STREAMING, w, h);
        videoTextureWidth_ = videoTexture_ ? w : 0;
        videoTextureHeight_ = videoTexture_ ? h : 0;
        if (!videoTexture_) return;
        sdl().SDL_SetTextureScaleMode(videoTexture_, SDL_ScaleModeLinear);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (sdl().SDL_LockTexture(videoTexture_, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<std::uint8_t*>(pixels) + y * pitch,
                        rgba + static_cast<std::size_t>(y) * w * 4, static_cast<std::size_t>(w) * 4);
        sdl().SDL_UnlockTexture(videoTexture_);
    }
}

void RenderSystem::clearFullscreenFrame() {
    videoWidth_ = videoHeight_ = 0;
}

// ---- the frame

void RenderSystem::refreshDrawables() {
    World& w = world();
    if (drawablesVersion_ == w.structureVersion() && drawablesWorld_ == &w) return;
    drawablesVersion_ = w.structureVersion();
    drawablesWorld_ = &w;
    drawables_.clear();
    // The mark rather than a dynamic_cast: fireballs and missiles come and
    // go all the time, and every one of them rebuilds this list.
    // (A null entry is a component that has left since the list was made.)
    for (Component* c : w.componentsInSceneOrder())
        if (c && c->kindMark() == Drawable::kindMarkValue) drawables_.push_back(static_cast<Drawable*>(c));
    // Visibility is told to the components of a drawable's object; on an
    // object of nothing but drawables there is no one to tell, and the
    // check (a box through the transforms, or every particle) waits until
    // someone asks.
    checkedDrawables_.clear();
    for (Drawable* d : drawables_) {
        const Object& o = d->object();
        bool others = false;
        for (std::size_t i = 0; i < o.componentCount() && !others; ++i)
            others = o.component(i)->kindMark() != Drawable::kindMarkValue;
        d->setChecked(others);
        if (others) checkedDrawables_.push_back(d);
    }
}

void RenderSystem::afterLateUpdate() {
    World& w = world();
    float dt = w.time().frameDeltaTime;
    for (Camera* c : Camera::enabled()) c->sampleMotion(dt);

    // Visibility against the main camera's view, after everything moved.
    Camera* cam = Camera::main();
    Vec2 vmin, vmax;
    if (cam) cam->viewBounds(vmin, vmax);
    refreshDrawables();
    // Changes are told after the look: a handler may create or remove
    // objects. Those taking part come first, in scene order; then those
    // that were visible and are now disabled or on an inactive object: they
    // have left the view too.
    // One walk over the checked drawables for both, not over every one
    // (a storm of hazards has thousands of sprites and embers, unchecked).
    changes_.clear();
    leftView_.clear();
    for (Drawable* d : checkedDrawables_) {
        if (!d->isActiveAndEnabled()) {
            if (d->isVisible()) leftView_.push_back(d);
            continue;
        }
        bool in = cam && d->overlapsBox(vmin, vmax);
        if (in != d->isVisible()) changes_.emplace_back(d, in);
    }
    for (Drawable* d : leftView_) changes_.emplace_back(d, false);
    for (auto& [ref, in] : changes_)
        if (Drawable* d = ref.get()) d->updateVisibility(in);
}

void RenderSystem::collectDrawables() {
    std::vector<DrawKey>& keys = scratchKeys_;
    keys.clear();
    refreshDrawables();
    int index = 0;
    for (Drawable* d : drawables_)
        if (d->isActiveAndEnabled())
            keys.push_back({static_cast<int>(d->sortingLayer), d->sortingOrder, index++, d});
    // Most frames draw the same things in the same scene order with the same
    // sort keys as the frame before: then the order is the same too, and the
    // sort (a good part of the frame with thousands of sprites) is skipped.
    auto same = [](const DrawKey& a, const DrawKey& b) {
        return a.d == b.d && a.layer == b.layer && a.order == b.order;
    };
    if (keys.size() == lastKeys_.size() &&
        std::equal(keys.begin(), keys.end(), lastKeys_.begin(), same))
        return;
    lastKeys_ = keys;
    std::sort(keys.begin(), keys.end(), [](const DrawKey& a, const DrawKey& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.index < b.index;
    });
    drawList_.clear();
    for (const DrawKey& k : keys) drawList_.push_back(k.d);
}

bool RenderSystem::drawsNextFrame() const {
    if (mode_ == Mode::Headless) return drawEveryFrame_ || frameRequested_;
    return renderer_ != nullptr;
}

void RenderSystem::render() {
    const bool draw = drawsNextFrame();
    frameRequested_ = false;
    frameDrawn_ = false;
    if (!draw || !makeHeadlessRenderer()) return;
    if (presented_ && !icon_.empty()) setIcon();
    // Pictures are read from their files when a frame first needs them, all
    // at once on a few threads rather than one by one as the draws meet them;
    // those read ahead on their own threads are waited for only when drawn.
    if (!Texture::decodingAhead()) Texture::decodePending();
    if (canvas_) sdl().SDL_SetRenderTarget(renderer_, canvas_);
    int tw = surface_ ? surface_->w : Letterbox::logicalWidth;
    int th = surface_ ? surface_->h : Letterbox::logicalHeight;
    renderer2D_.attach(renderer_, rendererId_, tw, th);
    if (surface_)
        renderer2D_.attachPixels(static_cast<std::uint32_t*>(surface_->pixels), surface_->pitch / 4);
    renderer2D_.resetStats();
    sdl().SDL_RenderSetClipRect(renderer_, nullptr);

    // Bars around the logical screen (headless, when the surface is not
    // 16:9) are black; the screen itself takes the camera's background.
    Camera* cam = Camera::main();
    // The background fill below covers a 16:9 surface whole; clearing it
    // first as well would double the cost of the headless frame's biggest
    // write.
    const Vec2 bars = letterbox_.offset();
    if (!surface_ || bars.x > 0.0f || bars.y > 0.0f) {
        sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        sdl().SDL_RenderClear(renderer_);
        renderer2D_.markSdlPending();
    }
    Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    bg.a = 1.0f;
    // The background and the world are drawn as one batch (in parallel
    // bands when headless); the overlays come after, one by one.
    renderer2D_.beginBatch();
    renderer2D_.fillRect({0, 0, Letterbox::logicalWidth, Letterbox::logicalHeight}, bg);
    drawWorld();
    renderer2D_.endBatch();
    drawOverlays();
    renderer2D_.submit();

    if (canvas_) {
        // The frame's queued draws run here, in the driver.
        driver_time::Scope inDriver;
        sdl().SDL_SetRenderTarget(renderer_, nullptr);
        sdl().SDL_RenderSetClipRect(renderer_, nullptr);
        sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        sdl().SDL_RenderClear(renderer_);
        float s = letterbox_.scale();
        Vec2 o = letterbox_.offset();
        SDL_FRect dst{o.x, o.y, Letterbox::logicalWidth * s, Letterbox::logicalHeight * s};
        sdl().SDL_RenderCopyF(renderer_, canvas_, nullptr, &dst);
        sdl().SDL_RenderPresent(renderer_);
        presented_ = true;
    } else {
        sdl().SDL_RenderFlush(renderer_);
    }
    frameDrawn_ = true;
}

void RenderSystem::drawWorld() {
    Camera* cam = Camera::main();
    renderer2D_.setCamera(cam);
    lastDrawn_ = 0;
    if (!cam) return;
    collectDrawables();
    Vec2 vmin, vmax;
    cam->viewBounds(vmin, vmax);
    for (Drawable* d : drawList_) {
        if (!d->overlapsBox(vmin, vmax)) continue;
        d->draw(renderer2D_, *cam);
        ++lastDrawn_;
    }
}

void RenderSystem::drawOverlays() {
    // A copy: an overlay may add or remove overlays while drawing.
    std::vector<OverlayEntry> list = overlays_;
    bool videoDone = false;
    for (const OverlayEntry& o : list) {
        if (!videoDone && o.sortKey > videoSortKey) {
            drawVideo();
            videoDone = true;
        }
        o.draw(renderer2D_);
        // Leave no clip behind for the next overlay.
        while (renderer2D_.clipDepth() > 0) renderer2D_.popClip();
    }
    if (!videoDone) drawVideo();
}

void RenderSystem::drawVideo() {
    if (videoWidth_ <= 0 || !videoTexture_) return;
    const float W = Letterbox::logicalWidth, H = Letterbox::logicalHeight;
    float s = std::min(W / videoWidth_, H / videoHeight_);
    float w = videoWidth_ * s, h = videoHeight_ * s;
    renderer2D_.fillRect({0, 0, W, H}, {0, 0, 0, 1});
    renderer2D_.drawSdlTexture(videoTexture_, {(W - w) * 0.5f, (H - h) * 0.5f, w, h});
}

// ---- reading the frame back

bool RenderSystem::readPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) {
    if (!renderer_ || !frameDrawn_) return false;
    if (surface_) {
        w = surface_->w;
        h = surface_->h;
        rgba.resize(static_cast<std::size_t>(w) * h * 4);
        sdl().SDL_RenderFlush(renderer_);
        return sdl().SDL_ConvertPixels(w, h, surface_->format->format, surface_->pixels,
                                       surface_->pitch, SDL_PIXELFORMAT_RGBA32, rgba.data(),
                                       w * 4) == 0;
    }
    w = Letterbox::logicalWidth;
    h = Letterbox::logicalHeight;
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    sdl().SDL_SetRenderTarget(renderer_, canvas_);
    int rc =
        sdl().SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
    sdl().SDL_SetRenderTarget(renderer_, nullptr);
    return rc == 0;
}

bool RenderSystem::saveScreenshot(const std::string& path, std::string* error) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h)) {
        if (error)
            *error = mode_ != Mode::None
                         ? "the last frame was not drawn (headless, only the frames asked "
                           "for with requestFrame() are)"
                         : "nothing is being drawn";
        return false;
    }
    // Opaque on purpose: the screen has no transparency.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    std::string why;
    if (!png::write(path, rgba.data(), w, h, why)) {
        if (error) *error = why;
        return false;
    }
    return true;
}

}  // namespace engine
