#pragma once

namespace engine {

// Registers the sprite loader (asset kind "sprite") with engine::Assets and
// the render components (SpriteRenderer, Camera, ParticleSystem) with the
// component registry. Safe to call more than once.
void registerRender();

}  // namespace engine
