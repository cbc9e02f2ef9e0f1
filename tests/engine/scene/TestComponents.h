#pragma once
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

// Small components that exercise every kind of reflected field.
enum class Mode { Constant, InverseSquare };
std::span<const char* const> enumNames(Mode);

struct Entry {
    std::string name;
    float volume = 1.0f;
    void reflect(engine::Reflector& r);
};

class Probe : public engine::Component {
public:
    float radius = 0.0f;
    int count = 3;
    bool flag = false;
    std::string label = "none";
    engine::Vec2 offset;
    engine::Color tint;
    Mode mode = Mode::Constant;
    std::vector<Entry> entries;
    std::vector<int> numbers;
    engine::Ref<engine::Object> target;
    engine::Ref<Probe> partner;
    engine::MethodCall onClick;
    engine::Asset<engine::Template> spawn;

    int pokes = 0;
    int lastArg = 0;
    void poke() { ++pokes; }
    void pokeWith(int n) { lastArg = n; }

    void reflect(engine::Reflector& r) override;
};

// Has a required field, to check that leaving it out is refused, and a
// range of its own.
class Needy : public engine::Component {
public:
    float speed = 0.0f;
    float spare = 0.0f;
    std::vector<Entry> entries;  // records with a required field of their own
    void reflect(engine::Reflector& r) override;
};

// Visits "extra" only once "count" is above zero, a field read after it:
// a built copy records both, which a fresh copy (count 0) cannot replay.
class Fickle : public engine::Component {
public:
    int count = 0;
    float extra = 0.0f;
    void reflect(engine::Reflector& r) override;
};

void registerTestComponents();
