/*
 * Stores how layer pairs meet as two bit rows per layer, always_ being a subset of meets_.
 * setNames wipes the pair rules, so setMeet must follow it, as in reset. Both bump version_.
 */
#include "engine/core/Layers.h"

namespace engine {

Layers& Layers::current() {
    static Layers layers;
    return layers;
}

void Layers::reset() {
    setNames({"Default"});
    setMeet(0, 0, LayerMeet::Always);
}

void Layers::setNames(std::vector<std::string> names) {
    names_ = std::move(names);
    for (int i = 0; i < kMax; ++i) {
        // With 3 names this is 0b111: layers 0 to 2 meet, unnamed ones don't.
        meets_[i] = static_cast<std::uint16_t>((1u << count()) - 1u);
        always_[i] = 0;
    }
    ++version_;
}

int Layers::find(std::string_view name) const {
    for (int i = 0; i < count(); ++i)
        if (names_[i] == name) return i;
    return -1;
}

std::string Layers::list() const {
    std::string out;
    for (const auto& n : names_) out += (out.empty() ? "" : ", ") + n;
    return out;
}

LayerMeet Layers::meet(int a, int b) const {
    // Tested first because an Always pair has its bit in both rows.
    if (always_[a] & (1u << b)) return LayerMeet::Always;
    if (meets_[a] & (1u << b)) return LayerMeet::Dynamic;
    return LayerMeet::Never;
}

void Layers::setMeet(int a, int b, LayerMeet m) {
    // Both orders are written so meet(a, b) equals meet(b, a); with a == b the second pass changes
    // nothing.
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        const auto bit = static_cast<std::uint16_t>(1u << y);
        meets_[x] = static_cast<std::uint16_t>(m == LayerMeet::Never ? meets_[x] & ~bit
                                                                      : meets_[x] | bit);
        always_[x] = static_cast<std::uint16_t>(m == LayerMeet::Always ? always_[x] | bit
                                                                        : always_[x] & ~bit);
    }
    ++version_;
}

const char* meetName(LayerMeet m) {
    switch (m) {
        case LayerMeet::Never: return "never";
        case LayerMeet::Dynamic: return "dynamic";
        default: return "always";
    }
}

}  // namespace engine
