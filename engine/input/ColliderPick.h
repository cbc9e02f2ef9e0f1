#pragma once
#include <functional>
#include <vector>

#include "engine/core/Vec.h"
#include "engine/input/Input.h"

namespace engine {

class Object;

// World point -> the objects whose colliders contain it, in any order.
using OverlapQuery = std::function<std::vector<Object*>(Vec2 worldPoint)>;

// The pick that turns a press into objects: the logical screen point goes to
// the world through the main camera (no camera: nothing is hit), `overlap`
// finds what is there, and the objects come back topmost first, each once.
// Topmost is the smallest z, the nearest to a camera that looks along +z;
// objects at the same z keep the query's order.
Input::PickFunction cameraPick(OverlapQuery overlap);

// cameraPick over the current world's physics: the enabled colliders (triggers
// included) on active objects. Every Input starts with this one.
Input::PickFunction colliderPick();

}  // namespace engine
