#pragma once
#include <cstdint>
#include <vector>

#include "tools/artgen/Sphere.h"

namespace artgen::looks {

// Surface recipes for planets, moons and rocks. Each takes a seed, so one
// recipe gives many different bodies, and colours, so the palette stays in
// the hands of the art lists.

struct TerraColours {
    Rgba deep{hex(0x0d3a7a)}, shallow{hex(0x2aa7d8)}, low{hex(0x3f9b4a)}, high{hex(0x8a7448)},
        peak{hex(0xf2f0e8)};
    float seaLevel{0.02f};
    float clouds{0.6f};
    bool iceCaps{true};
};
SphereLook terra(uint32_t seed, const TerraColours& c);

SphereLook rocky(uint32_t seed, Rgba dark, Rgba mid, Rgba light, float craters, float scale = 2.0f);
SphereLook lava(uint32_t seed, Rgba crust, Rgba crustLight, Rgba glow, Rgba hot);
SphereLook ice(uint32_t seed, Rgba base, Rgba light, Rgba crack);
// Banded gas giant; `bands` are colour stops from pole to pole.
SphereLook gas(uint32_t seed, std::vector<Rgba> bands, float turbulence, bool storm, Rgba stormColour);
SphereLook crystal(uint32_t seed, Rgba dark, Rgba light, Rgba edge);
SphereLook candy(uint32_t seed, Rgba a, Rgba b, Rgba c);
SphereLook sun(uint32_t seed, Rgba edge, Rgba mid, Rgba core);
SphereLook cyber(uint32_t seed, Rgba base, Rgba line);
SphereLook veins(uint32_t seed, Rgba base, Rgba vein);
SphereLook metal(uint32_t seed, Rgba base, Rgba light);
SphereLook prism(uint32_t seed);

// A ring of fine bands between `inner` and `outer` planet radii.
Ring bandedRing(uint32_t seed, Rgba a, Rgba b, float inner, float outer, float flatten, float angle,
                float opacity);

// Irregular outline for asteroids: a radius factor around 1 by angle.
std::function<float(float)> lumpyOutline(uint32_t seed, float amount);

}  // namespace artgen::looks
