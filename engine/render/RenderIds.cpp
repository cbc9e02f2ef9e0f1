#include "engine/render/RenderIds.h"

#include <array>

namespace engine::render_ids {
namespace {
// Plain data on purpose: textures held by statics (the particles' soft dot)
// ask alive() during exit, after non-trivial statics may be gone.
constexpr int kSlots = 64;
std::array<unsigned, kSlots> liveIds{};
unsigned nextId = 1;
}  // namespace

unsigned open() {
    unsigned id = nextId++;
    for (auto& slot : liveIds)
        if (slot == 0) {
            slot = id;
            return id;
        }
    // More than kSlots renderers at once: textures of this one are never
    // freed individually, which SDL makes good when the renderer goes.
    return id;
}

void close(unsigned id) {
    for (auto& slot : liveIds)
        if (slot == id) slot = 0;
}

bool alive(unsigned id) {
    if (id == 0) return false;
    for (unsigned slot : liveIds)
        if (slot == id) return true;
    return false;
}

}  // namespace engine::render_ids
