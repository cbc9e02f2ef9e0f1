#pragma once
#include <nlohmann/json.hpp>

#include <array>
#include <deque>
#include <functional>
#include <string>

namespace artgen {

class Image;

// One picture the game loads, named the way scenes name it ("player/skin_0"
// is written to art/player/skin_0.png).
struct Asset {
    std::string name;
    int width{}, height{};
    std::function<void(Image&)> paint;
    std::array<int, 4> border{0, 0, 0, 0};  // 9-slice insets in pixels: left, bottom, right, top
    float pivotX{0.5f}, pivotY{0.5f};       // fraction of the size, from the bottom left
    int pixelsPerUnit{100};
    nlohmann::json meta = nlohmann::json::object();  // extra manifest fields

    bool hasBorder() const { return border != std::array<int, 4>{0, 0, 0, 0}; }
    // True when the asset needs a sidecar file because something is not the default.
    bool needsSidecar() const {
        return hasBorder() || pivotX != 0.5f || pivotY != 0.5f || pixelsPerUnit != 100;
    }
};

// Every picture of the game, in a fixed order (the manifest keeps that order).
class Catalog {
public:
    Asset& add(std::string name, int width, int height, std::function<void(Image&)> paint);
    const std::deque<Asset>& assets() const { return list; }

private:
    std::deque<Asset> list;  // a deque keeps references from add() valid
};

// Where the painters find the files they read (fonts).
struct Config {
    std::string fontDir{"/usr/share/fonts/truetype/comfortaa"};
};
Config& config();

// The painters, one group per folder of art/.
void addPlayerArt(Catalog& c);
void addPlanetArt(Catalog& c);
void addObstacleArt(Catalog& c);
void addHazardArt(Catalog& c);
void addLevelArt(Catalog& c);
void addBoosterArt(Catalog& c);
void addBackgroundArt(Catalog& c);
void addFxArt(Catalog& c);
void addMenuArt(Catalog& c);
void addUiArt(Catalog& c);

}  // namespace artgen
