// The big planets that carry gravity wells, and the ring that marks a well's reach.

#include <string>

#include "tools/artgen/Catalog.h"
#include "tools/artgen/Draw.h"
#include "tools/artgen/Image.h"
#include "tools/artgen/Looks.h"

namespace artgen {

namespace {

// ringed does not create the ring. It only makes addPlanetArt draw a smaller sphere, so a ringed
// entry also needs look.ring set.
struct Body {
    SphereLook look;
    bool ringed;
};

// The position in this list becomes the number in the asset name and also sets the spin, so
// inserting an entry in the middle renames and turns the ones after it. Each b.back() line changes
// the entry pushed just before it and must stay directly behind that push.
std::vector<Body> bodies() {
    using namespace looks;
    std::vector<Body> b;
    b.push_back({gas(401, {hex(0x2a1452), hex(0x6a3fb8), hex(0xb48cf0), hex(0x4d2a8f), hex(0xe0c6ff),
                           hex(0x7b4fd0), hex(0xc9a8ff), hex(0x3a1f74), hex(0x9a6ee0), hex(0x24114a)},
                     1.2f, true, hex(0xff8fd8)),
                 false});
    b.push_back({gas(402, {hex(0x0f3a6e), hex(0x2f86c8), hex(0x8fd6ff), hex(0x2a6fb0), hex(0xc8efff),
                           hex(0x3c93d6), hex(0x1a4f8c)},
                     0.8f, false, {}),
                 true});
    b.back().look.ring = bandedRing(502, hex(0xd4ecff), hex(0x6b9ad8), 1.28f, 1.7f, 0.28f, -0.3f, 0.85f);
    b.push_back({lava(403, hex(0x1a0c12), hex(0x52261c), hex(0xff4a1a), hex(0xffd27a)), false});
    TerraColours teal;
    teal.deep = hex(0x053f5c);
    teal.shallow = hex(0x1fd1c1);
    teal.low = hex(0xd8c48a);
    teal.high = hex(0x6a9a4a);
    teal.peak = hex(0xf6f0e0);
    teal.seaLevel = 0.08f;
    teal.clouds = 0.55f;
    b.push_back({terra(404, teal), false});
    b.push_back({ice(405, hex(0x7cc8e8), hex(0xeaf9ff), hex(0x2b78b8)), false});
    b.push_back({rocky(406, hex(0x5a2418), hex(0xb8603a), hex(0xf0b27a), 0.45f, 1.8f), false});
    b.back().look.atmosphere = hex(0xffa070, 0.5f);
    b.back().look.atmosphereSize = 0.06f;
    b.push_back({gas(407, {hex(0x1f3d14), hex(0x6fa82a), hex(0xd8f06a), hex(0x4c8a22), hex(0xf0ff9c),
                           hex(0x86c232), hex(0x2c5218)},
                     1.8f, true, hex(0xfff3a0)),
                 false});
    b.push_back({crystal(408, hex(0x5a1446), hex(0xff8fd0), hex(0xffc4ec)), false});
    b.push_back({rocky(409, hex(0x2a3148), hex(0x5d6b8c), hex(0xa9b6d4), 0.7f, 1.6f), false});
    b.back().look.atmosphere = hex(0x9ab8ff, 0.35f);
    b.push_back({gas(410, {hex(0x7a3a1a), hex(0xe8904a), hex(0xffd9a0), hex(0xc0602e), hex(0xfff0d0),
                           hex(0xd87a3c), hex(0x8a4420)},
                     1.0f, true, hex(0xfff4e0)),
                 true});
    b.back().look.ring = bandedRing(510, hex(0xffe6c0), hex(0xc08050), 1.3f, 1.68f, 0.32f, 0.36f, 0.8f);
    return b;
}

// A thin glowing circle at radius kRingRadius pixels, meant to be scaled so
// the circle lies on a well's edge. The inside carries a faint wash, so the
// field reads as an area and not only as a line.
constexpr float kRingRadius = 236.0f;

void paintGravityRing(Image& img) {
    float c = img.width() / 2.0f;
    img.shade([c](float x, float y) {
        float d = std::hypot(x - c, y - c);
        float off = d - kRingRadius;
        // Two bell curves around the circle: a line about 1.6 pixels wide to either side and a
        // glow of 9. On the circle itself they add up to 0.85 + 0.3 = 1.15, which clamp01 cuts to
        // 1.
        float core = std::exp(-(off * off) / (2.0f * 1.6f * 1.6f));
        float halo = std::exp(-(off * off) / (2.0f * 9.0f * 9.0f));
        // The wash grows with the cube of the distance: halfway out it is 0.06 * 0.125 = 0.0075.
        // Its sudden end at the radius is hidden under the bright line.
        float wash = d < kRingRadius ? 0.06f * std::pow(d / kRingRadius, 3.0f) : 0.0f;
        float a = clamp01(core * 0.85f + halo * 0.3f + wash);
        Rgba col = mix(hex(0x9fd8ff), hex(0xffffff), core);
        return col.withAlpha(a);
    });
}

}  // namespace

void addPlanetArt(Catalog& c) {
    std::vector<Body> list = bodies();
    for (size_t i = 0; i < list.size(); ++i) {
        Body body = list[i];
        // Replaces any spin the look came with, so planet 3 gets 1.2.
        body.look.spin = 0.4f * static_cast<float>(i);
        // body is captured by value, so the painter does not depend on the local list. The radius
        // of 110 leaves 82 pixels around a ringed sphere, against 32 for a bare one.
        c.add("planet/planet_" + std::to_string(i), 384, 384, [body](Image& img) {
            paintSphere(img, 192, 192, body.ringed ? 110.0f : 160.0f, body.look);
        });
    }
    Asset& ring = c.add("planet/gravity_ring", 512, 512, paintGravityRing);
    // 236 pixels become 2.36, so a well of radius R needs the sprite scaled by R / 2.36.
    ring.meta["ringRadius"] = static_cast<double>(kRingRadius) / 100.0;  // world units
}

}  // namespace artgen
