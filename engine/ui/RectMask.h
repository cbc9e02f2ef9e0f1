#pragma once
#include "engine/core/Component.h"

namespace engine {

// Clips its object's children to its rectangle, for drawing and for the
// pointer: a scroll view's viewport carries one so that the rows scrolled
// out of view neither show nor catch presses. Nested masks intersect.
class RectMask : public Component {};

}  // namespace engine
