/*
 * Maps input names to enum values by their position in two tables, one for keys and one for pad
 * buttons, and rescales raw stick readings around a radial dead zone.
 */
#include "engine/input/Keys.h"

#include <algorithm>
#include <array>
#include <string>

namespace engine {

namespace {

// Indexed by Key's value, so the order must follow the enum.
constexpr std::array<const char*, static_cast<std::size_t>(Key::Count)> kKeyNames{
    "left", "right", "up",     "down",  "w",     "a",   "s",
    "d",    "p",     "escape", "enter", "space", "tab", "shift", "q", "e"};

constexpr std::array<const char*, static_cast<std::size_t>(PadButton::Count)> kPadNames{
    "a",    "b",      "x",      "y",      "back", "start", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright"};

template <class E, std::size_t N>
bool fromName(const std::array<const char*, N>& names, std::string_view name, E& out) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

}  // namespace

std::span<const char* const> enumNames(Key) { return kKeyNames; }
std::span<const char* const> enumNames(PadButton) { return kPadNames; }

bool keyFromName(std::string_view name, Key& out) { return fromName(kKeyNames, name, out); }
bool padButtonFromName(std::string_view name, PadButton& out) {
    return fromName(kPadNames, name, out);
}

Vec2 applyDeadZone(Vec2 raw, float deadZone) {
    const float m = raw.magnitude();
    // The negated test also sends a NaN length to zero. A dead zone of 1 or more would make the
    // divisor below zero or negative.
    if (!(m > deadZone) || deadZone >= 1.0f) return {};
    // With a dead zone of 0.2, a length of 0.6 becomes 0.4 / 0.8 = 0.5.
    const float scaled = std::min(1.0f, (m - deadZone) / (1.0f - deadZone));
    return raw * (scaled / m);
}

}  // namespace engine
