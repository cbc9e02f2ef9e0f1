#pragma once

namespace engine {

// Puts Rigidbody and the collider types into the component registry, under
// their class names, so scenes can name them.
void registerPhysics();

}  // namespace engine
