#include "tools/artgen/Catalog.h"

namespace artgen {

void addLevelArt(Catalog&) {}

}  // namespace artgen
