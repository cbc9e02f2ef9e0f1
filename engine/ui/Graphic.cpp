/*
 * Lists the scene fields subclasses share and multiplies colour by state tint, clamping
 * afterwards, so colour 2 with tint 0.5 draws as 1.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/scene/Reflect.h"

namespace engine {

void Graphic::reflectGraphic(Reflector& r) {
    field(r, "color", color);
    field(r, "raycastTarget", raycastTarget);
}

Color Graphic::drawColor() const {
    auto c = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {c(color.r * stateTint_.r), c(color.g * stateTint_.g), c(color.b * stateTint_.b),
            c(color.a * stateTint_.a)};
}

}  // namespace engine
