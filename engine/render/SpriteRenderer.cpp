/*
 * Places a sprite by its object's transform, for two uses: a world-space bounding box and the draw
 * itself. The box is cached against the transform version, parent, sprite and flips. Drawing works
 * in screen pixels and leaves rotation and mirroring to the renderer, passing flips as negative
 * sizes.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/Texture.h"

namespace engine {

void SpriteRenderer::reflect(Reflector& r) {
    field(r, "sprite", sprite);
    field(r, "color", color);
    field(r, "flipX", flipX);
    field(r, "flipY", flipY);
    field(r, "sortingLayer", sortingLayer);
    field(r, "sortingOrder", sortingOrder);
}

void SpriteRenderer::setSprite(std::shared_ptr<Sprite> s) {
    // The old path would otherwise name a picture that is no longer shown.
    sprite.path.clear();
    sprite.data = std::move(s);
}

bool SpriteRenderer::worldBounds(Vec2& min, Vec2& max) const {
    const Sprite* s = sprite.get();
    // On false, `min` and `max` are left untouched.
    if (!s || s->rect.w <= 0 || s->rect.h <= 0) return false;
    const Transform& t = transform();
    const unsigned long long version = t.version();
    BoundsCache& c = bounds_;
    // The sprite is compared by address, so the cached box relies on its rect, pivot and
    // pixelsPerUnit staying as they were.
    if (c.version == version && c.parent == object().parent() && c.sprite == s &&
        c.flipX == flipX && c.flipY == flipY) {
        min = c.min;
        max = c.max;
        return true;
    }
    Vec2 size = s->worldSize();
    // The sprite's corners about its pivot, mirrored by the flips, then
    // through the object's transform (and its parents').
    float x0 = -s->pivot.x * size.x, x1 = (1.0f - s->pivot.x) * size.x;
    float y0 = -s->pivot.y * size.y, y1 = (1.0f - s->pivot.y) * size.y;
    // Negation mirrors about the pivot and the swap keeps x0 below x1: a span of -1..3 becomes
    // -3..1.
    if (flipX) std::swap(x0, x1), x0 = -x0, x1 = -x1;
    if (flipY) std::swap(y0, y1), y0 = -y0, y1 = -y1;
    // All four corners are needed, since under rotation any of them can be the outermost.
    Vec3 corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    t.transformPoints(corners, 4);
    for (int i = 0; i < 4; ++i) {
        Vec2 w = corners[i].xy();
        if (i == 0) {
            min = max = w;
        } else {
            min = {std::min(min.x, w.x), std::min(min.y, w.y)};
            max = {std::max(max.x, w.x), std::max(max.y, w.y)};
        }
    }
    c = {version, object().parent(), s, flipX, flipY, min, max};
    return true;
}

void SpriteRenderer::draw(Renderer2D& renderer, const Camera&) {
    const Sprite* s = sprite.get();
    if (!s || !s->texture || color.a <= 0) return;
    const Transform& t = transform();
    const CameraView& view = renderer.view();
    Vec2 ppu = view.pixelsPerUnit();
    Vec3 scale = t.lossyScale();
    Vec2 at = view.worldToScreen(t.position()).xy();
    Vec2 size = s->worldSize();
    // A flip and a negative scale cancel out. With the pivot at x = 100 and 0.25 across, a width
    // of 40 starts at 90; mirrored to -40 it starts at 110 and runs back to 70, so the pivot stays
    // put.
    float w = size.x * scale.x * ppu.x * (flipX ? -1.0f : 1.0f);
    float h = size.y * scale.y * ppu.y * (flipY ? -1.0f : 1.0f);
    // A negative width or height mirrors about the pivot (Renderer2D).
    Rect dst{at.x - s->pivot.x * w, at.y - s->pivot.y * h, w, h};
    Renderer2D::TextureDraw how;
    how.source = &s->rect;
    how.tint = color;
    how.rotation = t.rotation();
    how.pivot = s->pivot;
    renderer.drawTexture(*s->texture, dst, how);
}

}  // namespace engine
