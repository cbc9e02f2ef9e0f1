#pragma once
#include <memory>

#include "engine/render/Drawable.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Reflect.h"

namespace engine {

// Draws one sprite at its object's transform: world size = the sprite's
// pixels / its pixelsPerUnit, times the object's scale; rotation and a
// negative scale apply about the sprite's pivot.
class SpriteRenderer : public Drawable {
public:
    // Scene fields (plus sortingLayer and sortingOrder from Drawable).
    Asset<Sprite> sprite;  // may be empty: draws nothing
    Color color{};         // multiplies the sprite; channels are clamped to 0..1
    bool flipX = false;    // mirrors the sprite left to right
    bool flipY = false;    // mirrors the sprite top to bottom

    void reflect(Reflector& r) override;

    const Asset<Sprite>& getSprite() const { return sprite; }
    void setSprite(const Asset<Sprite>& s) { sprite = s; }
    // A sprite made in code (the path stays empty).
    void setSprite(std::shared_ptr<Sprite> s);
    Color getColor() const { return color; }
    void setColor(Color c) { color = c; }

    bool worldBounds(Vec2& min, Vec2& max) const override;
    void draw(Renderer2D& renderer, const Camera& camera) override;

private:
    // The last bounds and what they were computed from: the visibility check
    // and the draw both ask, and most sprites do not move every frame.
    struct BoundsCache {
        unsigned long long version = ~0ull;
        const Object* parent = nullptr;
        const Sprite* sprite = nullptr;
        bool flipX = false, flipY = false;
        Vec2 min, max;
    };
    mutable BoundsCache bounds_;
};

}  // namespace engine
