/*
 * Tells the engine's reflector which fields the test components and their records have, under
 * which text names and in which order, and adds the components to the engine's shared registry.
 * The names given here are what data for these components must use.
 */
#include "TestComponents.h"

#include <array>

#include "engine/scene/Registry.h"

std::span<const char* const> enumNames(Mode) {
    // The position is the enumerator's value, so Mode::InverseSquare, which is 1, finds the second
    // name. The array is static because the returned span only points at it.
    static constexpr std::array<const char*, 2> names{"Constant", "InverseSquare"};
    return names;
}

void Entry::reflect(engine::Reflector& r) {
    engine::field(r, "name", name, engine::required);
    engine::field(r, "volume", volume);
}

void Probe::reflect(engine::Reflector& r) {
    engine::field(r, "radius", radius);
    engine::field(r, "count", count);
    engine::field(r, "flag", flag);
    engine::field(r, "label", label);
    engine::field(r, "offset", offset);
    engine::field(r, "tint", tint);
    engine::field(r, "mode", mode);
    engine::field(r, "entries", entries);
    engine::field(r, "numbers", numbers);
    engine::field(r, "target", target);
    engine::field(r, "partner", partner);
    engine::field(r, "onClick", onClick);
    engine::field(r, "spawn", spawn);
}

void Needy::reflect(engine::Reflector& r) {
    engine::field(r, "speed", speed, engine::required.within(0, 100));
    engine::field(r, "spare", spare);
    engine::field(r, "entries", entries);
}

void Fickle::reflect(engine::Reflector& r) {
    if (count > 0) engine::field(r, "extra", extra);
    engine::field(r, "count", count);
}

void registerTestComponents() {
    static bool done = false;
    // Later calls end here, so several tests can call this without adding a component twice.
    if (done) return;
    done = true;
    auto& reg = engine::ComponentRegistry::instance();
    reg.add<Probe>("Probe").method("poke", &Probe::poke).method("pokeWith", &Probe::pokeWith);
    reg.add<Needy>("Needy");
    reg.add<Fickle>("Fickle");
}
