#pragma once

namespace engine {

// Registers the "video" asset kind and the VideoPlayer component. Safe to
// call more than once.
void registerVideo();

}  // namespace engine
