#pragma once

namespace engine::render_ids {

// Every renderer the render system makes gets a fresh id. Textures remember
// the id of the renderer holding their copy, so that a copy is freed only
// while its renderer lives (SDL frees the rest with the renderer).
unsigned open();
void close(unsigned id);
bool alive(unsigned id);

}  // namespace engine::render_ids
