#pragma once
#include <memory>
#include <string>

#include "engine/core/Vec.h"
#include "engine/render/Renderer2D.h"

namespace engine {

class Texture;

// A picture the scenes name: a rectangle of a texture with its size in the
// world, its pivot and its 9-slice border.
//
// Files (asset kind "sprite"; a scene writes the path without extension):
//   "planets/lava"        planets/lava.png, the whole image.
//   planets/lava.sprite.json or planets/lava.json (what tools/artgen writes),
//   optional, beside the image:
//       { "pixelsPerUnit": 100,          image pixels per world unit (default 100)
//         "pivot": [0.5, 0.5],           0..1 of the rectangle, from its bottom-left
//                                        (default: the centre)
//         "border": [l, b, r, t],        9-slice edges in image pixels (default none)
//         "smooth": true,                filtering when scaled (false for pixel art)
//         "sprites": {                   an atlas: named rectangles of the image
//             "idle0": { "rect": [x, y, w, h], "pivot": [...], "border": [...] } },
//         "grid": { "width": 64, "height": 64, "count": 8, "prefix": "frame" } }
//                                        an atlas cut into equal cells, left to
//                                        right then top to bottom, named
//                                        prefix0, prefix1, ...
//     Rectangles are in image pixels from the image's top-left. A sub-sprite
//     without its own pivot, border or pixelsPerUnit takes the file's.
//   "ships/player#idle0"  the sub-sprite "idle0" of ships/player.png's atlas.
class Sprite {
public:
    static constexpr const char* assetKind = "sprite";

    std::string name;                 // the path the scene wrote, or the sub-sprite's name
    std::shared_ptr<Texture> texture;
    ImageRect rect;                   // of the texture, in image pixels
    float pixelsPerUnit = 100.0f;
    Vec2 pivot{0.5f, 0.5f};           // 0..1 of rect, from its bottom-left
    Border border;                    // 9-slice edges, image pixels

    // World units at scale 1.
    Vec2 worldSize() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }

    // The whole texture as one sprite.
    static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> texture,
                                               float pixelsPerUnit = 100.0f);
    // Loads `file` (a resolved image path). A "#name" suffix picks the
    // atlas sub-sprite `name`. Null with `error` on failure.
    static std::shared_ptr<Sprite> load(const std::string& file, std::string& error);
    // A soft round dot, 64 pixels wide, one world unit across: the particles'
    // look when a particle system names no sprite.
    static std::shared_ptr<Sprite> softDot();
};

}  // namespace engine
