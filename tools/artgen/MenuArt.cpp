#include "tools/artgen/Catalog.h"

namespace artgen {

void addMenuArt(Catalog&) {}

}  // namespace artgen
