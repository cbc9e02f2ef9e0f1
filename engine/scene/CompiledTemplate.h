#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vec.h"

namespace engine {

class Object;
class World;

// A template in a ready form: every object's name, tag, layer, flags and
// transform, and every component's type and field values as read from the
// file (assets loaded, references as positions inside the copy). Copying
// from it creates the objects and components and assigns their fields, with
// no JSON walked, no names looked up and no checks repeated: the file was
// checked when the template loaded.
class CompiledTemplate {
public:
    // Records a tree built from the template's file. Null when the tree holds
    // something this form cannot carry (a reference out of the tree); the
    // template is then copied from its JSON as before.
    static std::shared_ptr<const CompiledTemplate> compile(Object& root);

    // Builds a copy as staged objects of `world`, under `parent` when given,
    // exactly as building the template's file would. Null when the recorded
    // fields do not replay; replays() is false from then on.
    Object* build(World& world, Object* parent) const;
    bool replays() const { return replays_; }

    ~CompiledTemplate();
    struct Node;  // one object and its components (CompiledTemplate.cpp)

private:
    CompiledTemplate() = default;
    std::vector<Node> nodes_;  // depth first, the root first
    mutable bool replays_ = true;  // false once a copy failed to replay
};

}  // namespace engine
