#pragma once

namespace engine {

// Declares the "physics" section of content/settings.json: the layer names
// and which pairs of layers meet (see Layers and docs/physics-layers.md).
void declareLayerSettings();

}  // namespace engine
