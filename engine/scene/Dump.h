#pragma once
#include <string>

namespace engine {

class World;

// The live scene tree as JSON text: every object with its name, tag, active
// flags, world position and components with their reflected fields. Written
// by `moonwake --dump FILE` after the last frame, for tests from outside.
std::string dumpWorld(const World& world);

}  // namespace engine
