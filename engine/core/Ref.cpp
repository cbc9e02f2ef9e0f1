#include "engine/core/Ref.h"

#include <cassert>
#include <vector>

namespace engine {
namespace {

struct Slot {
    Tracked* target = nullptr;
    std::uint32_t generation = 1;
};

// Main thread only, like the rest of the object model.
struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never handed out
    std::vector<std::uint32_t> free;
};

SlotTable& table() {
    static SlotTable t;
    return t;
}

}  // namespace

namespace detail {
Tracked* resolveSlot(std::uint32_t slot, std::uint32_t generation) {
    auto& t = table();
    if (slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.target : nullptr;
}
}  // namespace detail

Tracked::Tracked() {
    auto& t = table();
    if (!t.free.empty()) {
        slot_ = t.free.back();
        t.free.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[slot_].target = this;
    generation_ = t.slots[slot_].generation;
}

Tracked::~Tracked() { invalidateHandles(); }

void Tracked::invalidateHandles() {
    auto& t = table();
    Slot& s = t.slots[slot_];
    if (s.target != this) return;  // already invalidated
    s.target = nullptr;
    // Generation 0 means "null handle", so skip it on wrap-around.
    if (++s.generation == 0) s.generation = 1;
    t.free.push_back(slot_);
}

}  // namespace engine
