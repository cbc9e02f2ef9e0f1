#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// How the colliders of two physics layers meet.
enum class LayerMeet : std::uint8_t {
    Never,    // no contacts and no trigger events between them
    Dynamic,  // only where one side is a dynamic body, as the solver pairs bodies
    Always,   // also triggers on kinematic and static bodies with kinematic and static colliders
};

// The game's physics layers and which pairs of them meet, read from the
// "physics" section of content/settings.json. Every object is in one layer
// (its `layer`, by name in scene data); a collider takes its own object's
// layer. With no settings there is one layer, "Default", that meets itself
// always, which is how every collider behaved before layers.
class Layers {
public:
    static constexpr int kMax = 16;  // the solver's filter has 16 bits

    static Layers& current();

    // Back to "Default" alone, meeting itself always.
    void reset();
    // Replaces the names; every pair meets Dynamic until set otherwise.
    void setNames(std::vector<std::string> names);

    int count() const { return static_cast<int>(names_.size()); }
    const std::string& name(int layer) const { return names_[layer]; }
    // -1 when there is no such layer.
    int find(std::string_view name) const;
    // "Default, Player, Hazards", for messages.
    std::string list() const;

    LayerMeet meet(int a, int b) const;
    void setMeet(int a, int b, LayerMeet m);  // both ways
    // Bit b set when `layer` meets layer b at all / always.
    std::uint16_t meetsMask(int layer) const { return meets_[layer]; }
    std::uint16_t alwaysMask(int layer) const { return always_[layer]; }

    // Bumped by every change, so a physics world can tell its filters are old.
    unsigned version() const { return version_; }

private:
    Layers() { reset(); }
    std::vector<std::string> names_;
    std::uint16_t meets_[kMax] = {};
    std::uint16_t always_[kMax] = {};
    unsigned version_ = 0;
};

const char* meetName(LayerMeet m);  // "never", "dynamic", "always"

}  // namespace engine
