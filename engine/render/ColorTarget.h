#pragma once
#include "engine/core/Vec.h"

namespace engine {

// Something with a tint that an animation may fade or recolour. Sprite
// renderers are animated directly; other components (the UI's images and
// texts) opt in by also deriving from this, next to Component:
//     class Image : public Component, public ColorTarget { ... };
// The accessors are getColor/setColor, as on SpriteRenderer, so that a
// component can keep its scene field named `color`.
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color getColor() const = 0;
    virtual void setColor(Color c) = 0;
};

}  // namespace engine
