#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Letterbox.h"
#include "engine/core/Vec.h"
#include "engine/render/Camera.h"
#include "engine/render/SoftwareBlit.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Color;

namespace engine {

class Texture;

// A rectangle on the logical screen (1920 x 1080 logical pixels, origin at
// the bottom-left, y up): (x, y) is its bottom-left corner.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

// A rectangle of an image's pixels, origin at the image's top-left, y down,
// the way image files store their rows.
struct ImageRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ImageRect&) const = default;
};

// Widths of a 9-slice image's fixed edges, in image pixels.
struct Border {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
    bool operator==(const Border&) const = default;
};

// How a filled image shows a part of itself (progress bars, timers).
enum class FillMethod { Horizontal, Vertical, Radial360 };

// The drawing calls that the world renderer, the UI and the video player
// share. Every position and size is in logical pixels of the 16:9 screen;
// the renderer maps them onto its target (the window's canvas, or the
// headless surface), so callers never see the real resolution.
class Renderer2D {
public:
    struct TextureDraw {
        const ImageRect* source = nullptr;  // whole texture when null
        Color tint{};                       // multiplies the pixels; alpha fades
        float rotation = 0.0f;              // degrees, counter-clockwise
        Vec2 pivot{0.5f, 0.5f};             // rotation centre, 0..1 of dst from bottom-left
        bool flipX = false;
        bool flipY = false;
    };

    Renderer2D() = default;
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;

    // A negative dst.w or dst.h mirrors the picture about the pivot.
    void drawTexture(const Texture& texture, const Rect& dst, const TextureDraw& how);
    void drawTexture(const Texture& texture, const Rect& dst, Color tint = {}) {
        TextureDraw how;
        how.tint = tint;
        drawTexture(texture, dst, how);
    }
    void fillRect(const Rect& r, Color c);
    void drawRectOutline(const Rect& r, Color c, float thickness = 1.0f);
    // 9-slice: the corners keep their size (times `borderScale`, logical
    // pixels per image pixel), the edges stretch one way, the centre both.
    void drawSliced(const Texture& texture, const Rect& dst, const ImageRect* source,
                    const Border& border, Color tint = {}, float borderScale = 1.0f);
    // Shows `amount` (0..1) of the image. Horizontal fills from the left
    // (`fromEnd`: from the right), Vertical from the bottom (`fromEnd`: from
    // the top), Radial360 sweeps from 12 o'clock clockwise (`fromEnd`:
    // counter-clockwise).
    void drawFilled(const Texture& texture, const Rect& dst, const ImageRect* source, Color tint,
                    FillMethod method, float amount, bool fromEnd = false);

    // Clipping for scroll views; nested clips intersect.
    void pushClip(const Rect& r);
    void popClip();
    std::size_t clipDepth() const { return clips_.size(); }

    // The camera the world was drawn with this frame (may be null), and its
    // world <-> logical-screen mapping (a default view at the origin when null).
    const Camera* camera() const { return camera_; }
    const CameraView& view() const { return view_; }
    Vec2 worldToScreen(Vec3 world) const;
    Vec3 screenToWorld(Vec2 screen) const;

    // Engine-internal: which SDL renderer and target this draws on.
    void attach(SDL_Renderer* renderer, unsigned rendererId, int targetWidth, int targetHeight);
    void detach();
    // Headless: draw sprites and fills straight into the surface's 32-bit
    // ARGB pixels, keeping SDL's queued work in order around them.
    void attachPixels(std::uint32_t* pixels, int pitchPixels);
    // SDL drew (or queued) something the direct path must not overtake.
    void markSdlPending() { sdlPending_ = true; }
    // Headless: direct draws between these two calls are gathered and then
    // run in horizontal bands on a few threads. Each band draws every
    // gathered item in order, so the picture is the same as drawing them
    // one by one; anything that goes through SDL in between runs them first.
    void beginBatch();
    void endBatch();
    void setCamera(const Camera* c);
    // An SDL texture the caller owns (the video frame), untinted.
    void drawSdlTexture(SDL_Texture* texture, const Rect& dst);
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    unsigned rendererId() const { return rendererId_; }
    // Logical screen -> target pixels.
    const Letterbox& targetMapping() const { return mapping_; }
    int drawCalls() const { return drawCalls_; }
    void resetStats() { drawCalls_ = 0; }
    // Hands the frame's draws to SDL (a window's frame; the direct path
    // draws at once). Call before presenting.
    void submit();
    // Draws the last submit() left out, hidden under an opaque cover.
    int hiddenDraws() const { return hiddenDraws_; }

private:
    void applyClip();
    bool direct();  // the direct path is on; SDL's queue has been run
    void drawTextureDirect(const Texture& texture, const Rect& dst, const TextureDraw& how,
                           SDL_Color c);
    void directClip(int& x0, int& y0, int& x1, int& y1) const;
    void flushBatch();

    struct DirectOp {
        bool fill = false;
        soft::Target target;
        soft::Source source;
        soft::Quad quad;
        std::uint8_t tint[4]{};
        float x = 0, y = 0, w = 0, h = 0;  // fills
        std::uint32_t argb = 0;
        int rowFrom = 0, rowTo = 0;  // target rows it may touch, for the bands
    };
    std::vector<DirectOp> batch_;
    bool batching_ = false;

    // A window's draws wait in order until submit(). A draw that covers the
    // whole target with opaque pixels (the loading canvas's cover at the
    // start of every scene) hides all before it: those are neither drawn
    // nor, in the first frame so covered, uploaded, so that frame reaches
    // the screen without waiting for pictures nobody sees. The frames after
    // it upload them, still hidden, ready for when the cover fades.
    struct QueuedVertex {
        float x, y;
        std::uint8_t r, g, b, a;
        float u, v;
    };
    struct SdlOp {
        enum class Kind : std::uint8_t { Copy, CopyOwn, Fill, Geometry, Clip } kind = Kind::Copy;
        const Texture* texture = nullptr;  // Copy, Geometry
        SDL_Texture* sdlTexture = nullptr;  // CopyOwn: a texture the caller keeps
        std::uint8_t color[4]{};            // tint, or the fill's colour
        bool hasSource = false;             // Copy: else the whole texture
        int source[4]{};
        float dst[4]{};                     // Copy, CopyOwn, Fill: target rectangle
        double angle = 0.0;                 // Copy: degrees clockwise on the target
        float centre[2]{};
        int flip = 0;
        bool clipOn = false;                // Clip: the rectangle below, or none
        int clip[4]{};
        std::size_t vertexFrom = 0, vertexCount = 0;  // Geometry
    };
    bool covers(const SdlOp& op, bool clipped) const;
    std::vector<SdlOp> ops_;
    std::vector<QueuedVertex> vertices_;
    bool lastFrameCovered_ = false;
    int hiddenDraws_ = 0;

    SDL_Renderer* renderer_ = nullptr;
    unsigned rendererId_ = 0;
    Letterbox mapping_;
    const Camera* camera_ = nullptr;
    CameraView view_;
    std::vector<Rect> clips_;
    int drawCalls_ = 0;
    std::uint32_t* pixels_ = nullptr;
    int pitch_ = 0;
    bool sdlPending_ = false;
};

}  // namespace engine
