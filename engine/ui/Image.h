#pragma once
#include <memory>
#include <span>

#include "engine/render/Sprite.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A picture filling its rectangle: a sprite tinted by `color`, or a flat
// `color` when no sprite is set (panels, backdrops, click blockers).
//   Simple   the sprite stretched over the rectangle (preserveAspect: the
//            largest box of the sprite's shape, centred);
//   Sliced   9-slice: the sprite's border (its sidecar JSON) keeps its size,
//            edges and centre stretch; without a border, as Simple;
//   Filled   a part of the sprite, fillAmount 0..1: Horizontal from the left
//            (fillOrigin 1: from the right), Vertical from the bottom
//            (fillOrigin 1: from the top), Radial360 from 12 o'clock,
//            clockwise unless fillClockwise is false.
class Image : public Graphic {
public:
    enum class ImageType { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    // Scene fields (plus color and raycastTarget).
    Asset<Sprite> sprite;                            // empty: a flat rectangle of `color`
    ImageType imageType = ImageType::Simple;         // Simple stretches; Sliced keeps borders
    bool preserveAspect = false;                     // Simple: keeps the sprite's shape
    FillMethod fillMethod = FillMethod::Horizontal;  // Filled: which way the shown part grows
    float fillAmount = 1.0f;                         // Filled: the part shown, 0..1
    int fillOrigin = 0;                    // Filled: 0 from left or bottom, 1 from right or top
    bool fillClockwise = true;             // Filled, Radial360: the way round from 12 o'clock
    float pixelsPerUnitMultiplier = 1.0f;  // Sliced: border scale; 2 halves the corners

    void reflect(Reflector& r) override;

    const Asset<Sprite>& getSprite() const { return sprite; }
    void setSprite(const Asset<Sprite>& s) { sprite = s; }
    // A sprite made in code (the path stays empty); null clears it.
    void setSprite(std::shared_ptr<Sprite> s);
    // The sprite drawn now: a button's pressed or disabled sprite, if it set one.
    const Sprite* activeSprite() const;
    void setOverrideSprite(std::shared_ptr<Sprite> s) { override_ = std::move(s); }

    void draw(Renderer2D& renderer, const Rect& screen, float canvasScale) override;

    // Simple with preserveAspect: the part of `box` the sprite covers.
    static Rect fitAspect(const Rect& box, float spriteWidth, float spriteHeight);

private:
    std::shared_ptr<Sprite> override_;
};

std::span<const char* const> enumNames(Image::ImageType);
std::span<const char* const> enumNames(Image::FillMethod);

}  // namespace engine
