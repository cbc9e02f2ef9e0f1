/*
 * Makes copies of object trees, from a template or from a live object. A template is built by its
 * compiled form when that gives a root, otherwise from its JSON entry; a live object is first
 * written out as such an entry and then goes through the same builder. Each successful copy ends
 * by placing the root and committing the staged objects.
 */
#include "engine/scene/Template.h"

#include <cstdio>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"

#include "engine/core/World.h"
#include "engine/scene/JsonReflector.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneFile.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Position and rotation replace those the entry gave the root, whose scale stays, and are set
// before the commit while the copy is still staged.
Object* place(World& w, Object* root, Vec3 position, float rotation) {
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    w.commitStaged();
    return root;
}

// Where `o` sits under `root` as child positions, counting only the children
// that are copied (not those being destroyed); null when `o` is not copied.
json childPositions(const Object& root, const Object& o) {
    // With children A (being destroyed), B and C, C gets [1], since A is not copied. The root
    // itself gets an empty array, which is not null.
    json path = json::array();
    for (const Object* x = &o; x != &root; x = x->parent()) {
        if (x->destroyPending()) return nullptr;
        const Object* p = x->parent();
        std::size_t at = 0;
        for (std::size_t i = 0; i < p->childCount() && p->child(i) != x; ++i)
            if (!p->child(i)->destroyPending()) ++at;
        // The walk goes upwards, so each position is put in front to make the path read from the
        // root down.
        path.insert(path.begin(), at);
    }
    return path;
}

// Must skip the same children as childPositions, or the positions written for references would
// point at the wrong copies.
json entryFor(const Object& root, const Object& o, JsonWriter& writer) {
    json e = json::object();
    e["name"] = o.name();
    e["tag"] = o.tag();
    if (o.layer() != 0) e["layer"] = Layers::current().name(o.layer());
    e["active"] = o.activeSelf();
    const Transform& t = o.transform();
    Vec3 p = t.localPosition(), s = t.localScale();
    e["position"] = {p.x, p.y, p.z};
    e["rotation"] = t.localRotation();
    e["scale"] = {s.x, s.y, s.z};
    json comps = json::array();
    auto& reg = ComponentRegistry::instance();
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.component(i);
        if (c->destroyPending()) continue;
        const std::string& type = reg.nameOf(*c);
        if (type.empty()) continue;  // made in code, not copyable as data
        json cj = writer.write(*c);
        cj["type"] = type;
        cj["enabled"] = c->enabled();
        comps.push_back(std::move(cj));
    }
    e["components"] = std::move(comps);
    json kids = json::array();
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        if (o.child(i)->destroyPending()) continue;
        kids.push_back(entryFor(root, *o.child(i), writer));
    }
    e["children"] = std::move(kids);
    (void)root;
    return e;
}

}  // namespace

Object* instantiate(const Template& t, Vec3 position, float rotation, Object* parent) {
    World& w = World::current();
    // A compiled build that returns null falls through to the JSON entry.
    if (const CompiledTemplate* c = t.compiled())
        if (Object* root = c->build(w, parent)) return place(w, root, position, rotation);
    std::string error;
    Object* root = buildTemplateCopy(w, t.file(), t.rootEntry(), parent, error);
    if (!root) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    return place(w, root, position, rotation);
}

Object* instantiate(const Asset<Template>& t, Vec3 position, float rotation, Object* parent) {
    if (!t) return nullptr;
    return instantiate(*t.get(), position, rotation, parent);
}

Object* instantiate(const Object& original, Vec3 position, float rotation, Object* parent) {
    // The copy goes into the original's own world, while a template's goes into the current one.
    World& w = original.world();
    JsonWriter writer;
    // A reference inside the copied tree becomes a position, so that the copy points to its own
    // part; one outside keeps the slot and generation of the object it names; one to a part being
    // destroyed becomes null.
    writer.objectToJson = [&original](const Object* o) -> json {
        // By position rather than name: siblings may share a name.
        if (o == &original || original.isAncestorOf(*o)) {
            json at = childPositions(original, *o);
            return at.is_null() ? json(nullptr) : json{{"$internal", at}};
        }
        return {{"$handle", {o->handleSlot(), o->handleGeneration()}}};
    };
    json entry = entryFor(original, original, writer);
    std::string error;
    Object* root = buildTemplateCopy(w, "copy of \"" + original.path() + "\"", &entry, parent, error);
    if (!root) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    return place(w, root, position, rotation);
}

}  // namespace engine
