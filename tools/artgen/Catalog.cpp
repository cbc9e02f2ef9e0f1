/*
 * Appends pictures in call order, handing each back for further fields, and holds the one shared,
 * mutable settings object.
 */
#include "tools/artgen/Catalog.h"

namespace artgen {

Asset& Catalog::add(std::string name, int width, int height, std::function<void(Image&)> paint) {
    Asset& a = list.emplace_back();
    a.name = std::move(name);
    a.width = width;
    a.height = height;
    a.paint = std::move(paint);
    return a;
}

Config& config() {
    static Config c;
    return c;
}

}  // namespace artgen
