#pragma once

namespace engine {

// Registers the "sound" and "mixer" asset kinds and the AudioSource component.
// Safe to call more than once.
void registerAudio();

}  // namespace engine
