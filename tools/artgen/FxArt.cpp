#include "tools/artgen/Catalog.h"

namespace artgen {

void addFxArt(Catalog&) {}

}  // namespace artgen
