#pragma once

namespace engine {

// Registers the font loader (asset kind "font") with engine::Assets and the
// UI components (Canvas, RectLayout, RectMask, Image, Text, Button, Slider,
// GridLayout, ScrollView) with the component registry. Safe to call more
// than once.
void registerUi();

}  // namespace engine
