/*
 * Draws a sprite, or a flat rectangle when there is none, into the rectangle the layout gave. draw
 * settles tint and sprite first, then sends sliced and filled images to their own renderer calls;
 * simple images, and sliced ones without a border, share the plain texture draw at the end. An
 * override sprite changes only what is drawn, so clearing it brings back the scene's sprite.
 */
#include "engine/ui/Image.h"

#include <array>

#include "engine/render/Texture.h"

namespace engine {

namespace {
constexpr std::array<const char*, 3> kImageTypeNames{"Simple", "Sliced", "Filled"};
constexpr std::array<const char*, 3> kFillMethodNames{"Horizontal", "Vertical", "Radial360"};

// Sprites are made at 100 image pixels per world unit, and one canvas unit
// shows one image pixel of such a sprite.
constexpr float kReferencePixelsPerUnit = 100.0f;
}  // namespace

std::span<const char* const> enumNames(Image::ImageType) { return kImageTypeNames; }
std::span<const char* const> enumNames(Image::FillMethod) { return kFillMethodNames; }

void Image::reflect(Reflector& r) {
    field(r, "sprite", sprite);
    reflectGraphic(r);
    field(r, "imageType", imageType);
    field(r, "preserveAspect", preserveAspect);
    field(r, "fillMethod", fillMethod);
    field(r, "fillAmount", fillAmount);
    field(r, "fillOrigin", fillOrigin);
    field(r, "fillClockwise", fillClockwise);
    field(r, "pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
}

void Image::setSprite(std::shared_ptr<Sprite> s) {
    // The path goes with the old sprite, or it would name an asset that is no longer shown.
    sprite.path.clear();
    sprite.data = std::move(s);
}

const Sprite* Image::activeSprite() const {
    if (override_) return override_.get();
    return sprite.get();
}

Rect Image::fitAspect(const Rect& box, float sw, float sh) {
    // A sprite or box without area gives the box unchanged, which also avoids dividing by zero.
    if (sw <= 0.0f || sh <= 0.0f || box.w <= 0.0f || box.h <= 0.0f) return box;
    const float spriteAspect = sw / sh;
    Rect r = box;
    // A box relatively wider than the sprite is limited by its height: a square sprite in a 200 x
    // 100 box becomes 100 x 100, moved 50 to the right.
    if (box.w / box.h > spriteAspect) {
        r.w = box.h * spriteAspect;
        r.x = box.x + (box.w - r.w) * 0.5f;
    } else {
        r.h = box.w / spriteAspect;
        r.y = box.y + (box.h - r.h) * 0.5f;
    }
    return r;
}

void Image::draw(Renderer2D& renderer, const Rect& screen, float canvasScale) {
    const Color tint = drawColor();
    if (tint.a <= 0.0f || screen.w <= 0.0f || screen.h <= 0.0f) return;
    const Sprite* s = activeSprite();
    if (!s || !s->texture) {
        // Without a sprite the rectangle itself is cut: an amount of 0.3 on a width of 200 leaves
        // 60, moved by 140 when it starts from the right. Radial360 fills the whole rectangle for
        // amounts above 0.
        if (imageType == ImageType::Filled) {
            Rect r = screen;
            const float amount = clamp01(fillAmount);
            if (fillMethod == FillMethod::Horizontal) {
                r.w *= amount;
                if (fillOrigin == 1) r.x = screen.x + screen.w - r.w;
            } else if (fillMethod == FillMethod::Vertical) {
                r.h *= amount;
                if (fillOrigin == 1) r.y = screen.y + screen.h - r.h;
            } else if (amount <= 0.0f) {
                return;
            }
            renderer.fillRect(r, tint);
            return;
        }
        renderer.fillRect(screen, tint);
        return;
    }
    const Texture& tex = *s->texture;
    switch (imageType) {
        case ImageType::Sliced:
            if (!s->border.empty()) {
                const float ppu =
                    s->pixelsPerUnit > 0.0f ? s->pixelsPerUnit : kReferencePixelsPerUnit;
                const float mult = pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f;
                // Screen pixels for each border pixel: 200 pixels per unit on a canvas scaled by 2
                // give 2 * 100 / (200 * 1) = 1. The fallbacks above keep the divisor positive.
                const float borderScale = canvasScale * kReferencePixelsPerUnit / (ppu * mult);
                renderer.drawSliced(tex, screen, &s->rect, s->border, tint, borderScale);
                return;
            }
            break;
        case ImageType::Filled: {
            ::engine::FillMethod m = ::engine::FillMethod::Horizontal;
            // For the straight methods this flag is the starting end; for Radial360 it is replaced
            // by the direction, true meaning anticlockwise.
            bool fromEnd = fillOrigin == 1;
            if (fillMethod == FillMethod::Vertical) m = ::engine::FillMethod::Vertical;
            if (fillMethod == FillMethod::Radial360) {
                m = ::engine::FillMethod::Radial360;
                fromEnd = !fillClockwise;
            }
            renderer.drawFilled(tex, screen, &s->rect, tint, m, clamp01(fillAmount), fromEnd);
            return;
        }
        case ImageType::Simple:
            break;
    }
    // Sliced images without a border also arrive here, so preserveAspect applies to them too.
    Rect dst = screen;
    if (preserveAspect)
        dst = fitAspect(screen, static_cast<float>(s->rect.w), static_cast<float>(s->rect.h));
    Renderer2D::TextureDraw how;
    how.source = &s->rect;
    how.tint = tint;
    renderer.drawTexture(tex, dst, how);
}

}  // namespace engine
