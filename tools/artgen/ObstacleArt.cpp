#include "tools/artgen/Catalog.h"

namespace artgen {

void addObstacleArt(Catalog&) {}

}  // namespace artgen
