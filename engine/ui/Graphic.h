#pragma once
#include "engine/core/Component.h"
#include "engine/core/Vec.h"
#include "engine/render/ColorTarget.h"
#include "engine/render/Renderer2D.h"

namespace engine {

class Reflector;

// A widget that draws into its object's rectangle and can catch the pointer:
// the base of Image and Text. Animations fade and recolour it through
// ColorTarget.
class Graphic : public Component, public ColorTarget {
public:
    // Scene fields (declared by the subclasses through reflectGraphic).
    Color color{};              // multiplies what it draws
    bool raycastTarget = true;  // catches the pointer inside its rectangle, even where clear

    Color getColor() const override { return color; }
    void setColor(Color c) override { color = c; }

    // A button's state colour, multiplied into `color` when drawn (so code
    // that reads `color` sees the scene's value).
    void setStateTint(Color c) { stateTint_ = c; }
    Color stateTint() const { return stateTint_; }

    // Where it was laid out last, in logical pixels.
    const Rect& screenRect() const { return screen_; }

    // Engine-internal (the UI system).
    virtual void draw(Renderer2D& renderer, const Rect& screen, float canvasScale) = 0;
    virtual bool hitTest(Vec2 screen, const Rect& rect) const { return rect.contains(screen); }
    void setScreenRect(const Rect& r) { screen_ = r; }

protected:
    void reflectGraphic(Reflector& r);
    // color x state tint, channels clamped to 0..1.
    Color drawColor() const;

private:
    Color stateTint_{};
    Rect screen_{};
};

}  // namespace engine
