/*
 * Turns drawing calls in logical screen coordinates into target pixels by one of two routes. With
 * no pixel pointer attached, draws and clip changes wait in a queue and reach SDL in submit(),
 * which must run before presenting and skips what an opaque cover hides. With pixels attached,
 * sprites and fills are written straight into memory, at once or gathered between beginBatch() and
 * endBatch(), while triangles and caller-owned textures still go through SDL. The pending flag and
 * the batch flush keep those two kinds of work in call order. Queued draws hold texture pointers,
 * so the textures must live until submit().
 */
#include "engine/render/Renderer2D.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/SdlLibrary.h"
#include "engine/render/BandPool.h"
#include "engine/render/SoftwareBlit.h"
#include "engine/render/Texture.h"

namespace engine {

using platform::sdl;

namespace {

Uint8 channel(float v) {
    // Scene colours may exceed 1 (a "255" written on the 0..1 scale still
    // means full); clamp rather than wrap.
    v = std::clamp(v, 0.0f, 1.0f);
    // Rounds to nearest instead of truncating: 0.5 gives 127.5 and so 128.
    return static_cast<Uint8>(std::lround(v * 255.0f));
}

SDL_Color toSdl(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// Target places far beyond any window. A quad reaching past them (a tiny
// camera, a huge scale) draws nothing rather than overflowing the whole
// pixels it is converted to; NaN fails the test too.
constexpr float kFarPixels = 16777216.0f;
bool withinReach(const SDL_FRect& r) {
    return std::fabs(r.x) < kFarPixels && std::fabs(r.y) < kFarPixels && std::fabs(r.w) < kFarPixels &&
           std::fabs(r.h) < kFarPixels;
}
// Used for clip edges, which are clamped where quads are dropped: a huge clip still has to mean
// the whole target, while a huge quad may simply vanish. The limit also keeps the rounded value
// well inside an int.
int toPixel(float v) {
    return std::isnan(v) ? 0 : static_cast<int>(std::lround(std::clamp(v, -kFarPixels, kFarPixels)));
}

// Logical rectangle (bottom-left origin) -> target rectangle (top-left origin).
SDL_FRect toTarget(const Letterbox& m, const Rect& r) {
    float s = m.scale();
    Vec2 o = m.offset();
    // The y axis flips, so the target's top edge comes from the rectangle's upper edge, r.y + r.h.
    // With a height of 1080, scale 0.5 and no offset, y = 100 and h = 200 give a top of (1080 -
    // 300) * 0.5 = 390 and a height of 100. Negative sizes pass through unchanged, so drawTexture
    // straightens them first.
    return {r.x * s + o.x, (Letterbox::logicalHeight - (r.y + r.h)) * s + o.y, r.w * s, r.h * s};
}

// A queued draw's target rectangle.
template <class Op>
void placeAt(Op& op, const SDL_FRect& r) {
    op.dst[0] = r.x;
    op.dst[1] = r.y;
    op.dst[2] = r.w;
    op.dst[3] = r.h;
}

SDL_FPoint pointToTarget(const Letterbox& m, Vec2 p) {
    float s = m.scale();
    Vec2 o = m.offset();
    return {p.x * s + o.x, (Letterbox::logicalHeight - p.y) * s + o.y};
}

}  // namespace

// Starts afresh on a new target: clips and queued draws meant for the old one are dropped. It also
// clears the pixel pointer, so attachPixels() has to come after this call, not before it.
void Renderer2D::attach(SDL_Renderer* renderer, unsigned rendererId, int targetWidth,
                        int targetHeight) {
    renderer_ = renderer;
    rendererId_ = rendererId;
    mapping_.windowWidth = targetWidth;
    mapping_.windowHeight = targetHeight;
    clips_.clear();
    pixels_ = nullptr;
    pitch_ = 0;
    sdlPending_ = false;
    ops_.clear();
    vertices_.clear();
}

// A non-null pointer switches sprites and fills to the direct path. The pitch is in pixels, not
// bytes, and the memory must stay valid for as long as it is attached.
void Renderer2D::attachPixels(std::uint32_t* pixels, int pitchPixels) {
    pixels_ = pixels;
    pitch_ = pitchPixels;
}

// A null renderer makes later draw calls return early. Forgetting the covered state means that the
// first covered frame on the next renderer again skips its hidden uploads.
void Renderer2D::detach() {
    renderer_ = nullptr;
    rendererId_ = 0;
    clips_.clear();
    pixels_ = nullptr;
    sdlPending_ = false;
    ops_.clear();
    vertices_.clear();
    lastFrameCovered_ = false;
}

// Besides answering which path is on, this runs the work SDL still has queued. Without that flush,
// SDL could paint an earlier draw over pixels written by hand after it.
bool Renderer2D::direct() {
    if (!pixels_) return false;
    if (sdlPending_) {
        sdl().SDL_RenderFlush(renderer_);
        sdlPending_ = false;
    }
    return true;
}

// Gives the current clip as target pixels cut to the target's bounds, with x1 and y1 exclusive. It
// rounds edges as applyClip() does, so both paths cut at the same pixels. A clip that misses the
// target can leave x1 <= x0 or y1 <= y0, which means nothing is visible.
void Renderer2D::directClip(int& x0, int& y0, int& x1, int& y1) const {
    x0 = 0;
    y0 = 0;
    x1 = mapping_.windowWidth;
    y1 = mapping_.windowHeight;
    if (clips_.empty()) return;
    SDL_FRect f = toTarget(mapping_, clips_.back());
    x0 = std::max(x0, toPixel(f.x));
    y0 = std::max(y0, toPixel(f.y));
    x1 = std::min(x1, toPixel(f.x + f.w));
    y1 = std::min(y1, toPixel(f.y + f.h));
}

// The view is stored by value, so a camera that moves afterwards does not affect the mapping until
// this is called again.
void Renderer2D::setCamera(const Camera* c) {
    camera_ = c;
    view_ = c ? c->view() : CameraView{};
}

Vec2 Renderer2D::worldToScreen(Vec3 world) const { return view_.worldToScreen(world).xy(); }

Vec3 Renderer2D::screenToWorld(Vec2 screen) const { return view_.screenToWorld(Vec3(screen)); }

void Renderer2D::drawTextureDirect(const Texture& texture, const Rect& dst, const TextureDraw& how,
                                   SDL_Color c) {
    if (texture.width() == 0 || texture.height() == 0) return;
    soft::Target t{pixels_, pitch_, mapping_.windowWidth, mapping_.windowHeight, 0, 0, 0, 0};
    directClip(t.clipX0, t.clipY0, t.clipX1, t.clipY1);
    soft::Source src{texture.softPixels(), texture.width(),  texture.height(),   0, 0,
                     texture.width(),      texture.height()};
    if (how.source) {
        // Only the part inside the texture.
        int x0 = std::max(0, how.source->x), y0 = std::max(0, how.source->y);
        int x1 = std::min(texture.width(), how.source->x + how.source->w);
        int y1 = std::min(texture.height(), how.source->y + how.source->h);
        if (x1 <= x0 || y1 <= y0) return;
        src.x = x0;
        src.y = y0;
        src.w = x1 - x0;
        src.h = y1 - y0;
    }
    Rect d = dst;
    soft::Quad q;
    q.flipX = how.flipX;
    q.flipY = how.flipY;
    Vec2 pivot = how.pivot;
    // Straightens a negative width and keeps the pivot on the same point. With x = 100, w = -40
    // and pivot 0.25 the pivot lies at 90; afterwards x = 60, w = 40 and pivot 0.75 still give 90.
    // The flip is toggled, not set, so a flip asked for by the caller cancels out.
    if (d.w < 0) {
        d.x += d.w;
        d.w = -d.w;
        q.flipX = !q.flipX;
        pivot.x = 1.0f - pivot.x;
    }
    if (d.h < 0) {
        d.y += d.h;
        d.h = -d.h;
        q.flipY = !q.flipY;
        pivot.y = 1.0f - pivot.y;
    }
    SDL_FRect r = toTarget(mapping_, d);
    if (!withinReach(r)) return;
    q.x = r.x;
    q.y = r.y;
    q.w = r.w;
    q.h = r.h;
    q.angle = -how.rotation;
    // The rotation centre is an offset from the quad's top-left corner in target pixels, hence the
    // inverted y.
    q.centreX = pivot.x * r.w;
    q.centreY = (1.0f - pivot.y) * r.h;
    const std::uint8_t tint[4] = {c.r, c.g, c.b, c.a};
    ++drawCalls_;
    // The gathered draw carries its own copy of the target with the clip already worked out, so
    // later pushClip() and popClip() calls do not change it.
    if (batching_) {
        DirectOp op;
        op.target = t;
        op.source = src;
        op.quad = q;
        for (int i = 0; i < 4; ++i) op.tint[i] = tint[i];
        // Rows it can reach: the quad itself, or, turned, the circle round
        // its pivot through its farthest corner.
        float top = q.y, bottom = q.y + q.h;
        // A 40 x 30 quad at y = 100 turned about its middle has dx = 20, dy = 15 and reach = 25
        // round row 115, so it can touch rows 90 to 140. The distance to the farthest corner
        // covers any angle, and also a pivot outside the quad.
        if (q.angle != 0.0f) {
            float cy = q.y + q.centreY;
            float dx = std::max(q.centreX, q.w - q.centreX), dy = std::max(q.centreY, q.h - q.centreY);
            float reach = std::sqrt(dx * dx + dy * dy);
            top = cy - reach;
            bottom = cy + reach;
        }
        // One spare row on each side allows for rounding in the blit. Too wide a range only costs
        // a little work, but too narrow a one would make a band skip rows that belong to the
        // picture.
        op.rowFrom = static_cast<int>(std::floor(top)) - 1;
        op.rowTo = static_cast<int>(std::ceil(bottom)) + 1;
        batch_.push_back(op);
        return;
    }
    soft::blit(t, src, q, tint);
}

// Without attached pixels this leaves batching off, since a window's draws are already queued for
// submit().
void Renderer2D::beginBatch() { batching_ = pixels_ != nullptr; }

void Renderer2D::endBatch() {
    flushBatch();
    batching_ = false;
}

// Must run before SDL draws anything on the pixel path, or the gathered draws would land on top of
// something called after them.
void Renderer2D::flushBatch() {
    if (batch_.empty()) return;
    const int height = mapping_.windowHeight;
    BandPool& pool = BandPool::instance();
    // A few small draws are not worth waking the workers for.
    const int bands = batch_.size() < 64 ? 1 : pool.threads() * 2;
    pool.run(bands, [&](int b) {
        // Neighbouring bands share the same computed boundary, so no row is missed or drawn twice.
        // Ten rows in four bands split into 0-2, 2-5, 5-7 and 7-10, ends exclusive.
        const int y0 = height * b / bands, y1 = height * (b + 1) / bands;
        for (const DirectOp& op : batch_) {
            if (op.rowTo <= y0 || op.rowFrom >= y1) continue;
            // Each band narrows its own copy of the target, because the batch is shared between
            // threads and must only be read here. As bands write separate rows, they need no
            // locking among themselves.
            soft::Target t = op.target;
            t.clipY0 = std::max(t.clipY0, y0);
            t.clipY1 = std::min(t.clipY1, y1);
            if (t.clipY0 >= t.clipY1) continue;
            if (op.fill)
                soft::fill(t, op.x, op.y, op.w, op.h, op.argb);
            else
                soft::blit(t, op.source, op.quad, op.tint);
        }
    });
    // Clearing here relies on run() returning only once the bands have finished reading the batch.
    batch_.clear();
}

void Renderer2D::drawTexture(const Texture& texture, const Rect& dst, const TextureDraw& how) {
    // A zero size or no opacity shows nothing, so neither path is entered. Negative sizes are let
    // through because they mean mirroring.
    if (!renderer_ || dst.w == 0 || dst.h == 0 || how.tint.a <= 0) return;
    SDL_Color c = toSdl(how.tint);
    if (direct()) {
        drawTextureDirect(texture, dst, how, c);
        return;
    }
    if (texture.width() == 0 || texture.height() == 0) return;
    SdlOp op;
    op.kind = SdlOp::Kind::Copy;
    // Only the pointer is kept, and the upload waits for submit(), which can then leave out
    // pictures that a cover hides.
    op.texture = &texture;
    op.color[0] = c.r;
    op.color[1] = c.g;
    op.color[2] = c.b;
    op.color[3] = c.a;
    if (how.source) {
        op.hasSource = true;
        op.source[0] = how.source->x;
        op.source[1] = how.source->y;
        op.source[2] = how.source->w;
        op.source[3] = how.source->h;
    }
    // A negative size mirrors, the way a negative scale does.
    Rect d = dst;
    bool fx = how.flipX, fy = how.flipY;
    Vec2 pivot = how.pivot;
    // The same straightening as in drawTextureDirect(), which receives the rectangle untouched.
    // The two have to stay in step, or a window and a headless surface would show different
    // pictures.
    if (d.w < 0) {
        d.x += d.w;
        d.w = -d.w;
        fx = !fx;
        pivot.x = 1.0f - pivot.x;
    }
    if (d.h < 0) {
        d.y += d.h;
        d.h = -d.h;
        fy = !fy;
        pivot.y = 1.0f - pivot.y;
    }
    SDL_FRect r = toTarget(mapping_, d);
    ++drawCalls_;
    placeAt(op, r);
    // SDL turns clockwise on a y-down target; ours is counter-clockwise, y up.
    op.angle = -how.rotation;
    op.centre[0] = pivot.x * r.w;
    op.centre[1] = (1.0f - pivot.y) * r.h;
    op.flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
    ops_.push_back(op);
}

void Renderer2D::drawSdlTexture(SDL_Texture* texture, const Rect& dst) {
    if (!renderer_ || !texture) return;
    SDL_FRect r = toTarget(mapping_, dst);
    ++drawCalls_;
    if (!pixels_) {
        SdlOp op;
        op.kind = SdlOp::Kind::CopyOwn;
        op.sdlTexture = texture;
        placeAt(op, r);
        ops_.push_back(op);
        return;
    }
    // Gathered draws were called earlier and must be in the pixels before SDL paints over them.
    // Marking SDL pending afterwards makes the next direct draw wait for this copy in turn.
    flushBatch();
    sdl().SDL_RenderCopyF(renderer_, texture, nullptr, &r);
    sdlPending_ = true;
}

void Renderer2D::fillRect(const Rect& rect, Color color) {
    if (!renderer_ || color.a <= 0) return;
    SDL_Color c = toSdl(color);
    if (direct()) {
        soft::Target t{pixels_, pitch_, mapping_.windowWidth, mapping_.windowHeight, 0, 0, 0, 0};
        directClip(t.clipX0, t.clipY0, t.clipX1, t.clipY1);
        SDL_FRect r = toTarget(mapping_, rect);
        if (!withinReach(r)) return;
        // Premultiplies a channel by alpha, with 127 added to round to nearest. Red 200 at alpha
        // 128 gives (25600 + 127) / 255 = 100, so that colour packs to 0x80640000.
        auto pm = [&](Uint8 v) { return static_cast<std::uint32_t>((v * c.a + 127) / 255); };
        std::uint32_t argb = (static_cast<std::uint32_t>(c.a) << 24) | (pm(c.r) << 16) |
                             (pm(c.g) << 8) | pm(c.b);
        ++drawCalls_;
        if (batching_) {
            DirectOp op;
            op.fill = true;
            op.target = t;
            op.x = r.x;
            op.y = r.y;
            op.w = r.w;
            op.h = r.h;
            op.argb = argb;
            op.rowFrom = static_cast<int>(std::floor(r.y)) - 1;
            op.rowTo = static_cast<int>(std::ceil(r.y + r.h)) + 1;
            batch_.push_back(op);
            return;
        }
        soft::fill(t, r.x, r.y, r.w, r.h, argb);
        return;
    }
    SDL_FRect r = toTarget(mapping_, rect);
    SdlOp op;
    op.kind = SdlOp::Kind::Fill;
    op.color[0] = c.r;
    op.color[1] = c.g;
    op.color[2] = c.b;
    op.color[3] = c.a;
    placeAt(op, r);
    ops_.push_back(op);
    ++drawCalls_;
}

// The top and bottom strips take the full width and the sides fit between them, so a translucent
// colour is not blended twice at the corners. A 100 x 50 outline of thickness 2 has sides 46 high.
// The strips lie inside the rectangle.
void Renderer2D::drawRectOutline(const Rect& r, Color c, float t) {
    fillRect({r.x, r.y, r.w, t}, c);
    fillRect({r.x, r.y + r.h - t, r.w, t}, c);
    fillRect({r.x, r.y + t, t, r.h - 2 * t}, c);
    fillRect({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
}

void Renderer2D::drawSliced(const Texture& texture, const Rect& dst, const ImageRect* source,
                            const Border& border, Color tint, float borderScale) {
    ImageRect s = source ? *source : ImageRect{0, 0, texture.width(), texture.height()};
    if (border.empty()) {
        TextureDraw how;
        how.source = &s;
        how.tint = tint;
        drawTexture(texture, dst, how);
        return;
    }
    // Borders are cut to whole image pixels before scaling, so the source cuts and the drawn
    // corner sizes come from the same numbers.
    int l = static_cast<int>(border.left), r = static_cast<int>(border.right);
    int t = static_cast<int>(border.top), b = static_cast<int>(border.bottom);
    float L = l * borderScale, R = r * borderScale, T = t * borderScale, B = b * borderScale;
    // A rectangle smaller than its corners shrinks them, keeping their ratio.
    if (L + R > dst.w && L + R > 0) {
        // With L = 30, R = 10 and a width of 20, k is 0.5 and the corners become 15 and 5. Nothing
        // is left for the middle column, which the loop then skips.
        float k = dst.w / (L + R);
        L *= k;
        R *= k;
    }
    if (T + B > dst.h && T + B > 0) {
        float k = dst.h / (T + B);
        T *= k;
        B *= k;
    }
    const int sx[4] = {s.x, s.x + l, s.x + s.w - r, s.x + s.w};
    // Image rows run downwards while screen y runs upwards. Listing both from the top lets one row
    // index pick matching strips, with dy[row + 1] as the lower edge that a Rect starts from.
    const int sy[4] = {s.y, s.y + t, s.y + s.h - b, s.y + s.h};  // top to bottom
    const float dx[4] = {dst.x, dst.x + L, dst.x + dst.w - R, dst.x + dst.w};
    const float dy[4] = {dst.y + dst.h, dst.y + dst.h - T, dst.y + B, dst.y};  // top to bottom
    TextureDraw how;
    how.tint = tint;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            ImageRect piece{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
            Rect d{dx[col], dy[row + 1], dx[col + 1] - dx[col], dy[row] - dy[row + 1]};
            // Borders wider than the source can make a piece negative, and drawTexture() would
            // take a negative target size as mirroring, so such pieces are left out.
            if (piece.w <= 0 || piece.h <= 0 || d.w <= 0 || d.h <= 0) continue;
            // Pointing at a loop variable works because drawTexture() copies the four numbers on
            // both paths and does not keep the pointer.
            how.source = &piece;
            drawTexture(texture, d, how);
        }
    }
}

void Renderer2D::drawFilled(const Texture& texture, const Rect& dst, const ImageRect* source,
                            Color tint, FillMethod method, float amount, bool fromEnd) {
    if (!renderer_) return;
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f || texture.width() == 0 || texture.height() == 0) return;
    ImageRect s = source ? *source : ImageRect{0, 0, texture.width(), texture.height()};
    float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
    // A point of the rectangle in 0..1 (u right, v up) -> a vertex.
    SDL_Color c = toSdl(tint);
    // The same u and v choose both the place on screen and the place in the image, so a partial
    // fill uncovers the picture instead of squeezing it. In a texture 100 wide with a source at x
    // = 20 and w = 40, u = 0.5 gives a texture coordinate of 0.4.
    auto vertex = [&](float u, float v) {
        SDL_Vertex out;
        out.position = pointToTarget(mapping_, {dst.x + u * dst.w, dst.y + v * dst.h});
        out.color = c;
        out.tex_coord = {(s.x + u * s.w) / tw, (s.y + (1.0f - v) * s.h) / th};
        return out;
    };
    std::vector<SDL_Vertex> verts;
    // Two triangles that share the diagonal from (u0, v0) to (u1, v1).
    auto quad = [&](float u0, float v0, float u1, float v1) {
        SDL_Vertex a = vertex(u0, v0), b = vertex(u1, v0), cc = vertex(u1, v1), d = vertex(u0, v1);
        verts.insert(verts.end(), {a, b, cc, a, cc, d});
    };
    switch (method) {
        case FillMethod::Horizontal:
            if (fromEnd)
                quad(1.0f - amount, 0.0f, 1.0f, 1.0f);
            else
                quad(0.0f, 0.0f, amount, 1.0f);
            break;
        case FillMethod::Vertical:
            if (fromEnd)
                quad(0.0f, 1.0f - amount, 1.0f, 1.0f);
            else
                quad(0.0f, 0.0f, 1.0f, amount);
            break;
        case FillMethod::Radial360: {
            // A fan from the centre over the swept angle, measured on the
            // unit square so that the corners sit at 45 degrees.
            auto onEdge = [](float deg) {
                float a = deg * 3.14159265f / 180.0f;
                float x = std::cos(a), y = std::sin(a);
                // Dividing by the larger component pushes the point from the circle out to the
                // square's edge: 0 degrees gives (1, 0.5) and 45 degrees gives the corner (1, 1).
                float m = std::max(std::fabs(x), std::fabs(y));
                return Vec2{0.5f + 0.5f * x / m, 0.5f + 0.5f * y / m};
            };
            // Angles grow counter-clockwise with y up, so a negative sweep runs clockwise from 90,
            // which is 12 o'clock.
            float sweep = 360.0f * amount * (fromEnd ? 1.0f : -1.0f);
            std::vector<float> angles{90.0f};
            const float corners[4] = {45.0f, 135.0f, 225.0f, 315.0f};
            // Corners passed on the way are added in sweep order, because one triangle spanning a
            // corner would cut it off. A clockwise quarter has a sweep of -90 and the angles 90,
            // 45, 0, making two triangles that fill the upper right quarter.
            if (fromEnd) {
                for (float k : corners)
                    if (k > 90.0f && k < 90.0f + sweep) angles.push_back(k);
                if (405.0f < 90.0f + sweep) angles.push_back(405.0f);  // 45 after a full turn
            } else {
                const float down[4] = {45.0f, -45.0f, -135.0f, -225.0f};
                for (float k : down)
                    if (k < 90.0f && k > 90.0f + sweep) angles.push_back(k);
            }
            angles.push_back(90.0f + sweep);
            SDL_Vertex centre = vertex(0.5f, 0.5f);
            for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
                Vec2 p = onEdge(angles[i]), q = onEdge(angles[i + 1]);
                verts.push_back(centre);
                verts.push_back(vertex(p.x, p.y));
                verts.push_back(vertex(q.x, q.y));
            }
            break;
        }
    }
    if (verts.empty()) return;
    ++drawCalls_;
    if (!pixels_) {
        SdlOp op;
        op.kind = SdlOp::Kind::Geometry;
        op.texture = &texture;
        // The draw records an index range, not a pointer, because vertices_ may move in memory as
        // later draws add to it.
        op.vertexFrom = vertices_.size();
        op.vertexCount = verts.size();
        for (const SDL_Vertex& v : verts)
            vertices_.push_back({v.position.x, v.position.y, v.color.r, v.color.g, v.color.b,
                                 v.color.a, v.tex_coord.x, v.tex_coord.y});
        ops_.push_back(op);
        return;
    }
    SDL_Texture* tex = texture.upload(renderer_, rendererId_);
    if (!tex) return;
    // SDL draws these triangles even on the pixel path, so the order is kept as in
    // drawSdlTexture().
    flushBatch();
    sdl().SDL_RenderGeometry(renderer_, tex, verts.data(), static_cast<int>(verts.size()), nullptr,
                             0);
    sdlPending_ = true;
}

void Renderer2D::pushClip(const Rect& r) {
    Rect c = r;
    if (!clips_.empty()) {
        const Rect& p = clips_.back();
        float x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
        float x1 = std::min(c.x + c.w, p.x + p.w), y1 = std::min(c.y + c.h, p.y + p.h);
        // Storing the intersection makes the top of the stack the whole effective clip, so nothing
        // has to walk the stack. Clips spanning 0 to 100 and 150 to 200 give a width of max(0,
        // -50) = 0, an empty clip and not a negative one.
        c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(c);
    applyClip();
}

// Applied even when the stack is empty, because the clip has to be switched off after the last
// pop.
void Renderer2D::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

// On a window the change is queued among the draws, since it must affect only those after it. On
// the pixel path SDL is told at once for the draws that go through it; direct draws read the stack
// through directClip() instead.
void Renderer2D::applyClip() {
    if (!renderer_) return;
    if (clips_.empty()) {
        if (!pixels_) {
            SdlOp op;
            op.kind = SdlOp::Kind::Clip;
            ops_.push_back(op);
            return;
        }
        sdl().SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_FRect f = toTarget(mapping_, clips_.back());
    int x0 = toPixel(f.x), y0 = toPixel(f.y);
    // The edges are rounded, not the size, so clips that touch still meet. From 10.4 with a width
    // of 5.3 the edges are 10 and 16, a width of 6.
    int x1 = toPixel(f.x + f.w), y1 = toPixel(f.y + f.h);
    SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    // Some SDL back ends read an empty clip rectangle as "no clip"; clip to a
    // pixel outside the target instead so that nothing shows.
    if (r.w == 0 || r.h == 0) r = {-2, -2, 1, 1};
    if (!pixels_) {
        SdlOp op;
        op.kind = SdlOp::Kind::Clip;
        op.clipOn = true;
        op.clip[0] = r.x;
        op.clip[1] = r.y;
        op.clip[2] = r.w;
        op.clip[3] = r.h;
        ops_.push_back(op);
        return;
    }
    sdl().SDL_RenderSetClipRect(renderer_, &r);
}

// Must answer no when in doubt, because a wrong yes makes submit() drop draws that should be seen.
bool Renderer2D::covers(const SdlOp& op, bool clipped) const {
    // CopyOwn and Geometry draws leave their colour at zero, so this test already rules them out
    // as covers.
    if (clipped || op.color[3] != 255) return false;
    const float w = static_cast<float>(mapping_.windowWidth);
    const float h = static_cast<float>(mapping_.windowHeight);
    // Written as a negated "reaches every edge" so that a NaN coordinate, which fails each
    // comparison, counts as not covering.
    if (!(op.dst[0] <= 0.0f && op.dst[1] <= 0.0f && op.dst[0] + op.dst[2] >= w &&
          op.dst[1] + op.dst[3] >= h))
        return false;
    if (op.kind == SdlOp::Kind::Fill) return true;
    // Rotation is refused because a turned rectangle may leave target corners bare. A flip is
    // allowed, as it moves pixels only within the same rectangle.
    if (op.kind != SdlOp::Kind::Copy || op.angle != 0.0 || !op.texture) return false;
    // Only pixels of the texture itself: SDL would shrink a draw whose
    // source reaches past its edges.
    const Texture& t = *op.texture;
    if (op.hasSource && (op.source[0] < 0 || op.source[1] < 0 || op.source[2] <= 0 ||
                         op.source[3] <= 0 || op.source[0] + op.source[2] > t.width() ||
                         op.source[1] + op.source[3] > t.height()))
        return false;
    return t.opaque();
}

void Renderer2D::submit() {
    hiddenDraws_ = 0;
    if (!renderer_ || ops_.empty()) {
        ops_.clear();
        vertices_.clear();
        return;
    }
    // The last draw that hides everything drawn before it.
    std::size_t from = 0;
    bool clipped = false;
    // For a copy, a clip, a full fill, a clip off, a second full fill and a copy, the first fill
    // is clipped and does not count. The second sets from to 4, so draws 0 and 2 are hidden and
    // drawing starts at 4.
    for (std::size_t i = 0; i < ops_.size(); ++i) {
        if (ops_[i].kind == SdlOp::Kind::Clip)
            clipped = ops_[i].clipOn;
        else if (covers(ops_[i], clipped))
            from = i;
    }
    bool covered = false;
    for (std::size_t i = 0; i < from; ++i) {
        if (ops_[i].kind == SdlOp::Kind::Clip) continue;
        covered = true;
        ++hiddenDraws_;
        // Hidden a second frame running: uploaded now, drawn when they show.
        if (lastFrameCovered_ && ops_[i].texture) ops_[i].texture->upload(renderer_, rendererId_);
    }
    lastFrameCovered_ = covered;
    // The skipped entries may include clip changes, and SDL keeps its last clip. A cover is
    // accepted only while no clip is on, so clearing it restores the state the queue had at that
    // point.
    if (from > 0) sdl().SDL_RenderSetClipRect(renderer_, nullptr);
    std::vector<SDL_Vertex> verts;
    for (std::size_t i = from; i < ops_.size(); ++i) {
        const SdlOp& op = ops_[i];
        const SDL_FRect dst{op.dst[0], op.dst[1], op.dst[2], op.dst[3]};
        switch (op.kind) {
            case SdlOp::Kind::Clip: {
                const SDL_Rect r{op.clip[0], op.clip[1], op.clip[2], op.clip[3]};
                sdl().SDL_RenderSetClipRect(renderer_, op.clipOn ? &r : nullptr);
                break;
            }
            case SdlOp::Kind::Fill:
                // Opaque fills need no blending, which the software renderer
                // does slowly.
                sdl().SDL_SetRenderDrawBlendMode(
                    renderer_, op.color[3] == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                sdl().SDL_SetRenderDrawColor(renderer_, op.color[0], op.color[1], op.color[2],
                                             op.color[3]);
                sdl().SDL_RenderFillRectF(renderer_, &dst);
                break;
            case SdlOp::Kind::CopyOwn:
                sdl().SDL_RenderCopyF(renderer_, op.sdlTexture, nullptr, &dst);
                break;
            case SdlOp::Kind::Copy: {
                SDL_Texture* t = op.texture->upload(renderer_, rendererId_);
                if (!t) break;
                // Colour and alpha modulation stay on an SDL texture between draws, so they are
                // set each time, even for a plain white tint.
                sdl().SDL_SetTextureColorMod(t, op.color[0], op.color[1], op.color[2]);
                sdl().SDL_SetTextureAlphaMod(t, op.color[3]);
                const SDL_Rect src{op.source[0], op.source[1], op.source[2], op.source[3]};
                const SDL_Rect* srcp = op.hasSource ? &src : nullptr;
                if (op.angle == 0.0 && op.flip == 0) {
                    sdl().SDL_RenderCopyF(renderer_, t, srcp, &dst);
                } else {
                    const SDL_FPoint centre{op.centre[0], op.centre[1]};
                    sdl().SDL_RenderCopyExF(renderer_, t, srcp, &dst, op.angle, &centre,
                                            static_cast<SDL_RendererFlip>(op.flip));
                }
                break;
            }
            case SdlOp::Kind::Geometry: {
                SDL_Texture* t = op.texture->upload(renderer_, rendererId_);
                if (!t) break;
                // Emptied but not freed, so the next geometry draw can reuse the memory.
                verts.clear();
                for (std::size_t k = op.vertexFrom; k < op.vertexFrom + op.vertexCount; ++k) {
                    const QueuedVertex& q = vertices_[k];
                    verts.push_back({{q.x, q.y}, {q.r, q.g, q.b, q.a}, {q.u, q.v}});
                }
                sdl().SDL_RenderGeometry(renderer_, t, verts.data(), static_cast<int>(verts.size()),
                                         nullptr, 0);
                break;
            }
        }
    }
    // Both lists go together, since the queued ranges index into the vertices, and no texture
    // pointer is kept past the frame.
    ops_.clear();
    vertices_.clear();
}

}  // namespace engine
