#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Letterbox.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/render/Renderer2D.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class Drawable;

// Draws the world each frame and owns the window (or the headless surface).
//
// One frame: after the late updates it measures the cameras' motion and
// tells sprites whether they entered or left the main camera's view; in
// render() it clears with the main camera's background colour, draws every
// visible sprite renderer and particle system (by sorting layer, then
// sorting order, then scene order), then the overlays (UI, video) by their
// sort key, and shows the frame.
//
// A window draws every frame. Headless, no one looks at a frame unless a
// screenshot or a test asks for it, so only the frames asked for with
// requestFrame() are drawn (or all, with Options::drawEveryFrame); cameras
// and visibility events run every frame all the same.
//
// Everything is drawn onto a 16:9 logical screen. In a window that screen is
// a 1920 x 1080 canvas scaled into the window with bars (engine::Letterbox);
// headless, it is an offscreen surface drawn by SDL's software renderer,
// which needs no display.
class RenderSystem : public System {
public:
    enum class Mode {
        Window,    // a resizable desktop window, accelerated renderer
        Headless,  // software renderer onto an offscreen surface
        None,      // no drawing at all: only camera motion and visibility
    };
    struct Options {
        Mode mode = Mode::Headless;
        // Headless: the surface's size (the logical screen is scaled to fit).
        // Window: the window's first size in points; 0 fits the window to
        // the display (firstWindowPlace).
        int width = Letterbox::logicalWidth;
        int height = Letterbox::logicalHeight;
        std::string title = "Moonwake";
        std::string icon;  // window: a PNG for the title bar and task bar; "" none
        bool fullscreen = false;
        bool vsync = true;
        // Headless: draw every frame, not only those asked for (tests that
        // look at frame after frame, benchmarks of the drawing itself).
        bool drawEveryFrame = false;
    };

    // Starts SDL's video for a window (counted: each call wants a stopVideo).
    // With no display SDL falls back to its offscreen or dummy driver, which
    // draws nowhere; that counts as a failure unless SDL_VIDEODRIVER names
    // it. False with the reason in `why`.
    static bool startVideo(std::string& why);
    static void stopVideo();

    RenderSystem();
    explicit RenderSystem(Options options);
    ~RenderSystem() override;

    // False when the window or renderer could not be made (see error()); the
    // system then behaves as Mode::None.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    Mode mode() const { return mode_; }
    // Window: SDL's video driver and the renderer's name ("x11", "opengl");
    // headless: "none" and "software".
    std::string videoDriver() const;
    std::string rendererName() const;
    // Window: its size and place in points, "1728x972 at 96,54", with
    // "fullscreen " in front when it is; headless: "none".
    std::string windowPlace() const;

    void afterLateUpdate() override;
    void render() override;

    // Draws the coming frame (the next render()) headless; a window draws
    // it anyway. For a screenshot, or a test that reads the frame's pixels.
    void requestFrame() { frameRequested_ = true; }
    // Whether the coming render() draws.
    bool drawsNextFrame() const;

    // The app's event loop passes every SDL_Event (as a pointer) here:
    // window resizes update the letterbox, F11 toggles fullscreen. Returns
    // true when the event was used up.
    bool handleEvent(const void* sdlEvent);
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }

    // The window's drawable pixels -> logical screen (HiDPI-aware).
    const Letterbox& letterbox() const { return letterbox_; }
    // A mouse or touch position in window points (as SDL reports it) ->
    // logical pixels, origin bottom-left, y up; outside 0..1920 x 0..1080 in
    // the bars.
    Vec2 windowToScreen(Vec2 windowPoint) const;
    // A touch position normalised 0..1 over the window (SDL finger events).
    Vec2 normalizedToScreen(Vec2 normalized) const;

    // Overlays draw after the world, lowest sortKey first, equal keys in the
    // order they were added. Returns an id for removeOverlay.
    using Overlay = std::function<void(Renderer2D&)>;
    int addOverlay(int sortKey, Overlay draw);
    void removeOverlay(int id);

    // A video frame (RGBA, w * h * 4 bytes) shown over everything, fitted to
    // the logical screen with bars, until the next frame or clearFullscreenFrame().
    void submitFullscreenFrame(const std::uint8_t* rgba, int w, int h);
    void clearFullscreenFrame();
    bool hasFullscreenFrame() const { return videoWidth_ > 0; }
    // The sort key the video frame is drawn at among the overlays.
    static constexpr int videoSortKey = 1000000;

    // The last frame as PNG at the logical size (1920 x 1080; headless,
    // the surface's size). Fails when the last frame was not drawn (headless:
    // not asked for), rather than hand out an older picture.
    bool saveScreenshot(const std::string& path, std::string* error = nullptr);
    // The last frame as RGBA rows, top to bottom; false as above.
    bool readPixels(std::vector<std::uint8_t>& rgba, int& w, int& h);

    Renderer2D& renderer2D() { return renderer2D_; }
    SDL_Window* sdlWindow() const { return window_; }

    // How many world drawables the last render() drew after culling.
    int lastDrawnDrawables() const { return lastDrawn_; }

private:
    struct OverlayEntry {
        int id;
        int sortKey;
        Overlay draw;
    };
    void init(Options options);
    void shutdown();
    void updateLetterbox();
    void refreshDrawables();
    void collectDrawables();
    void drawWorld();
    void drawOverlays();
    void drawVideo();
    // True when there is a renderer: headless, the software one is made for
    // the first frame drawn.
    bool makeHeadlessRenderer();
    void setIcon();

    Mode mode_ = Mode::None;
    bool ok_ = false;
    std::string error_;
    bool fullscreen_ = false;
    bool ownsVideoSubsystem_ = false;
    std::string icon_;       // the window's icon, set once its first frame is shown
    bool presented_ = false;  // a frame has reached the window
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // headless target
    int headlessWidth_ = 1, headlessHeight_ = 1;
    bool headlessFailed_ = false;     // the software renderer could not be made
    SDL_Texture* canvas_ = nullptr;   // window: the 1920 x 1080 logical screen
    unsigned rendererId_ = 0;
    Letterbox letterbox_;
    Renderer2D renderer2D_;
    std::vector<OverlayEntry> overlays_;
    int nextOverlayId_ = 1;
    SDL_Texture* videoTexture_ = nullptr;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
    int videoTextureWidth_ = 0;
    int videoTextureHeight_ = 0;
    struct DrawKey {
        int layer, order, index;
        Drawable* d;
    };
    std::vector<Drawable*> drawList_;  // sorted, back to front
    std::vector<DrawKey> lastKeys_;    // scene order, as drawList_ was sorted from
    std::vector<DrawKey> scratchKeys_;
    // Every drawable of the world in scene order, taking part or not; made
    // again only when the world's structure has changed.
    std::vector<Drawable*> drawables_;
    std::uint64_t drawablesVersion_ = 0;
    const World* drawablesWorld_ = nullptr;
    std::vector<std::pair<Ref<Drawable>, bool>> changes_;  // visibility, this frame
    std::vector<Drawable*> checkedDrawables_;  // those of drawables_ whose visibility is checked
    std::vector<Drawable*> leftView_;  // this frame's visible ones no longer taking part
    int lastDrawn_ = 0;
    bool drawEveryFrame_ = false;
    bool frameRequested_ = false;
    bool frameDrawn_ = false;  // the last render() drew
};

}  // namespace engine
