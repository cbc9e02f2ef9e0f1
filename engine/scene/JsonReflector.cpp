/*
 * Turns one component's reflected fields into a JSON object. write() pushes an empty root object
 * and calls the component's reflect(), which calls back into the visit functions; each converts
 * its value and hands it to put(), which stores it in the container on top of stack_. A nested
 * array or record pushes its own container and name, and its end call pops both and stores the
 * result in the parent, so begin and end calls must pair up.
 */
#include "engine/scene/JsonReflector.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/scene/Registry.h"

namespace engine {

nlohmann::json JsonWriter::write(Component& c) {
    // Clearing first drops whatever a write that ended in an exception left behind.
    stack_.clear();
    names_.clear();
    stack_.push_back(nlohmann::json::object());
    c.reflect(*this);
    nlohmann::json out = std::move(stack_.back());
    stack_.clear();
    return out;
}

nlohmann::json JsonWriter::number(float v) {
    // JSON has no infinities or NaN; write them as text so nothing is lost
    // silently and the reader can tell.
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // The shortest text that reads back as the same float, so 0.03f is
    // written 0.03 and not 0.029999999329447746.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars adds no terminator, so the text goes through a std::string before strtod reads it.
    return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

// A null name means an array element, so the top must then be an array; a named value needs an
// object there.
void JsonWriter::put(const char* name, nlohmann::json v) {
    nlohmann::json& top = stack_.back();
    if (name) {
        top[name] = std::move(v);
    } else {
        top.push_back(std::move(v));
    }
}

void JsonWriter::visit(const char* name, Vec2& v, FieldFlags) {
    put(name, nlohmann::json::array({number(v.x), number(v.y)}));
}
void JsonWriter::visit(const char* name, Vec3& v, FieldFlags) {
    put(name, nlohmann::json::array({number(v.x), number(v.y), number(v.z)}));
}
void JsonWriter::visit(const char* name, Color& v, FieldFlags) {
    put(name, nlohmann::json::array({number(v.r), number(v.g), number(v.b), number(v.a)}));
}

nlohmann::json JsonWriter::objectJson(const Object* o) const {
    if (!o) return nullptr;
    if (objectToJson) return objectToJson(o);
    return o->path();
}

// Only the object and the registered type name are written, so two components of one type on the
// same object come out alike. An unregistered type gets an empty name.
nlohmann::json JsonWriter::componentJson(const Component* c) const {
    if (!c) return nullptr;
    return {{"object", objectJson(&c->object())},
            {"component", ComponentRegistry::instance().nameOf(*c)}};
}

void JsonWriter::visit(const char* name, Ref<Object>& v, FieldFlags) { put(name, objectJson(v.get())); }

void JsonWriter::visit(const char* name, MethodCall& v, FieldFlags) {
    Component* t = v.target.get();
    if (!t) {
        // A call whose target is gone does nothing; written as no call at
        // all, so a copy of its object still reads back.
        put(name, nullptr);
        return;
    }
    nlohmann::json j = nlohmann::json::object();
    j["target"] = t ? objectJson(&t->object()) : nlohmann::json(nullptr);
    if (t) j["component"] = ComponentRegistry::instance().nameOf(*t);
    j["method"] = v.method;
    std::visit(
        [&](auto&& a) {
            using A = std::decay_t<decltype(a)>;
            // A call without an argument gets no "argument" key at all.
            if constexpr (std::is_same_v<A, std::monostate>) {
            } else if constexpr (std::is_same_v<A, Ref<Object>>) {
                // Wrapped in an object so that a path written here cannot be mistaken for a text
                // argument.
                j["argument"] = {{"object", objectJson(a.get())}};
            } else if constexpr (std::is_same_v<A, float>) {
                j["argument"] = number(a);
            } else {
                j["argument"] = a;
            }
        },
        v.argument);
    put(name, std::move(j));
}

void JsonWriter::visitComponentRef(const char* name, const ComponentRefSlot& slot, FieldFlags) {
    put(name, componentJson(slot.get(slot.cref)));
}

void JsonWriter::visitAsset(const char* name, AssetRefBase& v, const char*, FieldFlags) {
    // Tests the path and not empty(), which looks at the loaded data: an asset that is named but
    // not loaded still keeps its path.
    put(name, v.path.empty() ? nlohmann::json(nullptr) : nlohmann::json(v.path));
}

void JsonWriter::visitEnum(const char* name, int& v, std::span<const char* const> names,
                           FieldFlags) {
    // A value without a name is written as its number: with three names, 1 gives the second name
    // and 3 gives plain 3.
    if (v >= 0 && static_cast<std::size_t>(v) < names.size())
        put(name, names[static_cast<std::size_t>(v)]);
    else
        put(name, v);
}

bool JsonWriter::beginArray(const char* name, std::size_t&, FieldFlags) {
    // An unnamed array, such as one inside another array, is remembered as ""; endArray() turns
    // that back into a null name so that put() appends it.
    names_.push_back(name ? name : "");
    stack_.push_back(nlohmann::json::array());
    return true;
}

void JsonWriter::endArray() {
    // The finished container has to leave the stack before put() runs, because put() writes to
    // whatever is on top, which must by then be the parent.
    nlohmann::json a = std::move(stack_.back());
    stack_.pop_back();
    std::string n = names_.back();
    names_.pop_back();
    put(n.empty() ? nullptr : n.c_str(), std::move(a));
}

bool JsonWriter::beginRecord(const char* name, FieldFlags) {
    names_.push_back(name ? name : "");
    stack_.push_back(nlohmann::json::object());
    return true;
}

// The kind of container was settled when it was pushed, so closing a record takes the same steps
// as closing an array.
void JsonWriter::endRecord() { endArray(); }

}  // namespace engine
