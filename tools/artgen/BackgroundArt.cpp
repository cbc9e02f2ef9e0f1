#include "tools/artgen/Catalog.h"

namespace artgen {

void addBackgroundArt(Catalog&) {}

}  // namespace artgen
