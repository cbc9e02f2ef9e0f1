#include "tools/artgen/Catalog.h"

namespace artgen {

void addUiArt(Catalog&) {}

}  // namespace artgen
