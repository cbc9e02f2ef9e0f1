/*
 * Builds one JSON tree from the live world and prints it indented. dumpWorld writes the scene and
 * time values, then passes each root to objectJson, which calls itself for the children; scene
 * roots come before persistent ones. A single JsonWriter serves the whole dump. Objects and
 * components waiting to be destroyed are left out.
 */
#include "engine/scene/Dump.h"

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"

#include "engine/core/World.h"
#include "engine/scene/JsonReflector.h"
#include "engine/scene/Registry.h"

namespace engine {
namespace {

using json = nlohmann::json;

// The braces make a JSON array of three numbers, x first.
json vec(Vec3 v) { return {v.x, v.y, v.z}; }

json objectJson(const Object& o, JsonWriter& writer) {
    json e = json::object();
    e["name"] = o.name();
    e["path"] = o.path();
    e["tag"] = o.tag();
    e["layer"] = Layers::current().name(o.layer());
    e["activeSelf"] = o.activeSelf();
    e["activeInHierarchy"] = o.activeInHierarchy();
    e["persistent"] = o.persistent();
    e["position"] = vec(o.transform().position());
    e["localPosition"] = vec(o.transform().localPosition());
    e["rotation"] = o.transform().rotation();
    e["scale"] = vec(o.transform().localScale());
    json comps = json::array();
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.component(i);
        if (c->destroyPending()) continue;
        json cj = json::object();
        // The type name comes from the registry, since the component is only known here by its
        // base class.
        cj["type"] = ComponentRegistry::instance().nameOf(*c);
        cj["enabled"] = c->enabled();
        cj["fields"] = writer.write(*c);
        comps.push_back(std::move(cj));
    }
    e["components"] = std::move(comps);
    json kids = json::array();
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        // Skipping a child drops its whole subtree, as its own children are reached only through
        // it.
        if (!o.child(i)->destroyPending()) kids.push_back(objectJson(*o.child(i), writer));
    }
    e["children"] = std::move(kids);
    return e;
}

}  // namespace

std::string dumpWorld(const World& world) {
    JsonWriter writer;
    json out = json::object();
    // Nested pairs that each begin with a text become an object with the keys "index" and "name",
    // not an array of arrays.
    out["scene"] = {{"index", world.sceneIndex()}, {"name", world.sceneName()}};
    out["frame"] = world.time().frameCount;
    out["time"] = world.time().time;
    json objs = json::array();
    for (auto& r : world.sceneRoots())
        if (!r->destroyPending()) objs.push_back(objectJson(*r, writer));
    for (auto& r : world.persistentRoots())
        if (!r->destroyPending()) objs.push_back(objectJson(*r, writer));
    out["objects"] = std::move(objs);
    return out.dump(2);
}

}  // namespace engine
