#include "tools/artgen/Catalog.h"

namespace artgen {

void addHazardArt(Catalog&) {}

}  // namespace artgen
