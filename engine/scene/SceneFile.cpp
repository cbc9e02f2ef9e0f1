/*
 * Turns the JSON text of scenes and templates into staged objects in a World, and registers the
 * loader for template assets. A build walks the object entries top down: an entry becomes an
 * object, its components read their fields through a Reflector backed by the JSON, and a reference
 * to another object is queued. The queue is resolved once the whole tree stands, so a reference
 * may name an object written later in the file. Mistakes in the content are gathered in one list,
 * and a list that is not empty fails the build. A template is built once when it loads, to check
 * it, and recorded in a ready form for later copies.
 */
#include "engine/scene/SceneFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/CompiledTemplate.h"
#include "engine/scene/ContentJson.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Template.h"

namespace engine {
namespace {

using json = nlohmann::json;

// The one "format" value that scene and template files may carry. checkFormat tests for equality,
// so changing this number turns away files written with the old one.
constexpr int kFormat = 1;

std::string brief(const json& j) { return describeJson(j); }

// Gives the type alone, without the value. The default covers the integer, unsigned and floating
// kinds, the only ones parsed JSON text has left.
const char* typeWord(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a bool";
        case json::value_t::string: return "a text";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "a number";
    }
}

// Where names in a reference are looked up: the scene's roots, or one
// template copy (whose references stay inside it).
struct Scope {
    // Filled by buildEntry while the top-level objects are made, so it is complete only when
    // resolveRefs runs.
    std::vector<Object*> roots;    // scene scope
    // Set once the root is built; resolvePath takes null to mean the scene. A template's scope
    // must have this set before its references are resolved, or they would be looked up among
    // roots.
    Object* templateRoot = nullptr;
    // Kept apart from the root's name() because the entry that places a copy may rename the root,
    // while references inside the template go on using the name written there.
    std::string templateName;      // the root's name in its template file
};

// A reference waiting for resolveRefs. Its target may not exist while the fields are read, so
// apply captures the address of the field and fills it later. That field must not move in memory
// in between.
struct PendingRef {
    // Points into Builder::scopes, whose elements keep their addresses as it grows.
    const Scope* scope;
    // A copy, so resolving does not depend on the JSON it came from, such as a template's, still
    // being held.
    json value;                                  // what the file wrote
    std::function<std::string(Object*)> apply;   // "" when it fits, else why not
    std::string where;                           // message prefix
    // Whether a null value is accepted silently. It is false for the target of a method call,
    // where resolveRefs reports the null.
    bool nullable = true;
};

class Builder;

// Reads one component's fields (or the fields of an override) from JSON.
class JsonReader : public Reflector {
public:
    // `overriding`: the fields change a template copy's component, whose
    // template already gave every required field (its own build checks
    // that), so only the fields written here are read.
    JsonReader(Builder& b, const Scope& scope, const json& fields, std::string where,
               bool overriding = false)
        : b_(b), scope_(scope), where_(std::move(where)), overriding_(overriding) {
        frames_.emplace_back(&fields, "");
    }
    // Keys of the top level that no field consumed.
    std::vector<std::string> leftovers(std::initializer_list<std::string_view> allowed) const;

    // In these overloads a missing key leaves the field as it was, which is how defaults in the
    // component and values from a template survive. A value that does not fit is reported and
    // reading goes on with the next field.
    void visit(const char* name, bool& v, FieldFlags f) override;
    void visit(const char* name, int& v, FieldFlags f) override;
    void visit(const char* name, float& v, FieldFlags f) override;
    void visit(const char* name, double& v, FieldFlags f) override;
    void visit(const char* name, std::string& v, FieldFlags f) override;
    void visit(const char* name, Vec2& v, FieldFlags f) override;
    void visit(const char* name, Vec3& v, FieldFlags f) override;
    void visit(const char* name, Color& v, FieldFlags f) override;
    void visit(const char* name, Ref<Object>& v, FieldFlags f) override;
    void visit(const char* name, MethodCall& v, FieldFlags f) override;
    void visitComponentRef(const char* name, const ComponentRefSlot& slot, FieldFlags f) override;
    void visitAsset(const char* name, AssetRefBase& v, const char* kind, FieldFlags f) override;
    void visitEnum(const char* name, int& v, std::span<const char* const> names,
                   FieldFlags f) override;
    // A true result pushes a frame that endArray must pop; after false there is nothing to pop.
    // The same holds for beginRecord and endRecord.
    bool beginArray(const char* name, std::size_t& size, FieldFlags f) override;
    void beginElement(std::size_t index) override;
    void endElement() override;
    void endArray() override;
    bool beginRecord(const char* name, FieldFlags f) override;
    void endRecord() override;
    bool writesFields() const override { return true; }

private:
    // One level of nesting. The bottom frame is the component's own object of fields and stays for
    // the reader's whole life; arrays and records push and pop theirs above it.
    struct Frame {
        Frame(const json* n, std::string l) : node(n), label(std::move(l)) {
            // Array frames hand out their elements and mark nothing as seen, so they need no room.
            if (node->is_object()) seen.reserve(node->size());
        }
        const json* node;      // the object or array being read
        // Set by beginElement, and returned by get when a field has no name, as array elements do
        // not.
        const json* element = nullptr;  // the current array element
        // The values read, by address: few per node, and no key copied.
        std::vector<const json*> seen;
        // Compares addresses, not values: in {"min": 1, "max": 1}, reading "min" does not mark
        // "max". This needs the JSON to stay unchanged while it is read.
        bool wasSeen(const json& value) const {
            return std::find(seen.begin(), seen.end(), &value) != seen.end();
        }
        std::string label;     // "sounds[2]"
    };
    const json* get(const char* name, FieldFlags f);
    std::string fieldLabel(const char* name) const;
    void fail(const char* name, const std::string& what);
    void checkLeftovers(const Frame& fr);
    bool readFloat(const json& j, float& out, const char* name);
    bool readText(const json& j, std::string& out, const char* name);

    Builder& b_;
    const Scope& scope_;
    // Begins each message, for example: Door on "House/Front".
    std::string where_;
    bool overriding_;
    std::vector<Frame> frames_;
};

// The state of one build: the errors, the scopes, the queued references and the chain of templates
// being expanded. Callers push the outermost scope first, build entries, then call resolveRefs,
// then look at errors.
class Builder {
public:
    // errors is declared before file_, so it is initialised from file before the string is moved
    // away. Reordering those members would give it an emptied name.
    Builder(World& w, std::string file) : errors(file), world_(w), file_(std::move(file)) {}

    ContentErrors errors;
    // A deque because push_back leaves references to its elements valid. PendingRef and the
    // running buildEntry calls hold such references while nested templates add more scopes.
    std::deque<Scope> scopes;
    // Resolved in the order they were queued, so when two entries write the same field, the one
    // from the enclosing file's override lands after the template's own.
    std::vector<PendingRef> refs;
    // Holds the names as the files write them, and covers this Builder alone. A template being
    // loaded is checked by another Builder with an empty stack; a cycle through loading is caught
    // by the list in registerTemplateAssets.
    std::vector<std::string> templateStack;  // files being expanded, for cycles

    World& world() { return world_; }
    const std::string& file() const { return file_; }

    void error(const std::string& msg) { errors.add("", msg); }

    Object* buildEntry(const json& entry, Object* parent, Scope& scope, const std::string& ptr,
                       const std::string& parentPath);
    void resolveRefs();
    Object* resolvePath(const Scope& scope, const std::string& path, std::string& why) const;
    Object* resolveValue(const Scope& scope, const json& v, std::string& why) const;

private:
    void applyTransform(Object& o, const json& entry, const std::string& where);
    void addComponents(Object& o, const json& list, Scope& scope, const std::string& ptr);
    void readComponent(Component& c, const json& fields, const Scope& scope,
                       const std::string& where, std::initializer_list<std::string_view> allowed,
                       bool overriding = false);
    World& world_;
    std::string file_;
};

std::string objectLabel(const std::string& path) { return "\"" + path + "\""; }

// A template root's name as its file gives it; one that is not a text is
// reported where the root is built, and counts as the default here.
std::string rootName(const json& root) {
    auto it = root.is_object() ? root.find("name") : root.end();
    // The default must match the one in buildEntry, so that a path starting with "Object" finds a
    // root that was given no name.
    return it != root.end() && it->is_string() ? it->get<std::string>() : std::string("Object");
}

// ------------------------------------------------------------------ reader

std::string JsonReader::fieldLabel(const char* name) const {
    // Joins the labels of the open frames with dots and skips empty ones. Reading "clip" in the
    // third record of "sounds", the frames hold "", "sounds[2]" and "", which gives
    // "sounds[2].clip". A null name stops at the enclosing frame.
    std::string label;
    for (const Frame& f : frames_) {
        if (!f.label.empty()) label += (label.empty() ? "" : ".") + f.label;
    }
    if (name) label += (label.empty() ? "" : ".") + std::string(name);
    return label;
}

// Records the error and returns normally. Callers that must not go on have to return by
// themselves.
void JsonReader::fail(const char* name, const std::string& what) {
    b_.error(where_ + ": \"" + fieldLabel(name) + "\" " + what);
}

// Finds the value for a field in the innermost frame and marks it as read, which is what keeps it
// out of the unknown field reports. Null means there is nothing to read; a missing required field
// has been reported by then.
const json* JsonReader::get(const char* name, FieldFlags f) {
    Frame& fr = frames_.back();
    if (!name) return fr.element;
    if (!fr.node->is_object()) return nullptr;
    auto it = fr.node->find(std::string_view(name));
    if (it == fr.node->end()) {
        // Records inside an override's values are new, and need their own.
        const bool fromTemplate = overriding_ && frames_.size() == 1;
        if (f.required && !fromTemplate)
            b_.error(where_ + ": missing required field \"" + fieldLabel(name) + "\"");
        return nullptr;
    }
    // A component may visit one name twice; the value is then listed once.
    if (!fr.wasSeen(*it)) fr.seen.push_back(&*it);
    return &*it;
}

// Reports the keys of a record that no visit asked for, so a misspelt field is an error and does
// not quietly keep its default.
void JsonReader::checkLeftovers(const Frame& fr) {
    if (!fr.node->is_object()) return;
    for (auto it = fr.node->begin(); it != fr.node->end(); ++it) {
        if (!fr.wasSeen(it.value())) {
            std::string label = fieldLabel(nullptr);
            b_.error(where_ + ": unknown field \"" + (label.empty() ? "" : label + ".") + it.key() +
                     "\"");
        }
    }
}

// The top-level counterpart of checkLeftovers. It returns the keys because the caller knows which
// ones, such as "type", belong to the component entry and are not fields. It is meaningful only
// after reflect has run, since that fills seen.
std::vector<std::string> JsonReader::leftovers(
    std::initializer_list<std::string_view> allowed) const {
    std::vector<std::string> out;
    const Frame& fr = frames_.front();
    if (!fr.node->is_object()) return out;
    for (auto it = fr.node->begin(); it != fr.node->end(); ++it)
        if (!fr.wasSeen(it.value()) &&
            std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            out.push_back(it.key());
    return out;
}

void JsonReader::visit(const char* name, bool& v, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    std::string why;
    if (!readBool(*j, v, why)) fail(name, why);
}

void JsonReader::visit(const char* name, int& v, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    std::string why;
    long long whole = 0;
    // Limits with a fraction are tightened to the whole numbers inside them: a minimum of 0.5
    // becomes 1 and a maximum of 3.7 becomes 3. Limits at or beyond the range of int are replaced
    // by its ends, so the cast below cannot lose anything.
    if (!readWhole(*j, whole, why, f.min <= INT_MIN ? INT_MIN : static_cast<long long>(std::ceil(f.min)),
                   f.max >= INT_MAX ? INT_MAX : static_cast<long long>(std::floor(f.max))))
        return fail(name, why);
    v = static_cast<int>(whole);
}

// Every number a component reads must be finite and of a sane size: these
// values reach physics and drawing, where one infinity or 1e30 breaks a body
// or a whole frame far from the file that caused it.
bool JsonReader::readFloat(const json& j, float& out, const char* name) {
    std::string why;
    if (engine::readNumber(j, out, why)) return true;
    fail(name, why);
    return false;
}

bool JsonReader::readText(const json& j, std::string& out, const char* name) {
    std::string why;
    if (engine::readText(j, out, why)) return true;
    fail(name, why);
    return false;
}

void JsonReader::visit(const char* name, float& v, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    std::string why;
    if (!engine::readNumber(*j, v, why, {f.min, f.max})) fail(name, why);
}

void JsonReader::visit(const char* name, double& v, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    std::string why;
    if (!readNumber(*j, v, why, {f.min, f.max})) fail(name, why);
}

void JsonReader::visit(const char* name, std::string& v, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    readText(*j, v, name);
}

void JsonReader::visit(const char* name, Vec2& v, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    if (!j->is_array() || j->size() < 2 || j->size() > 3)
        return fail(name, std::string("must be [x, y], got ") + brief(*j));
    Vec2 r;
    // Both numbers go through a local, so a bad y does not leave the field with a new x and an old
    // y.
    if (readFloat((*j)[0], r.x, name) && readFloat((*j)[1], r.y, name)) v = r;
    // A third number (a z written by habit) is checked and dropped.
    float z = 0;
    if (j->size() == 3) readFloat((*j)[2], z, name);
}

void JsonReader::visit(const char* name, Vec3& v, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    if (!j->is_array() || j->size() < 2 || j->size() > 3)
        return fail(name, std::string("must be [x, y] or [x, y, z], got ") + brief(*j));
    // With [x, y] the z is that of a fresh Vec3, not the field's earlier one. applyTransform
    // differs here: it keeps the z the object has.
    Vec3 r;
    if (!readFloat((*j)[0], r.x, name) || !readFloat((*j)[1], r.y, name)) return;
    if (j->size() == 3 && !readFloat((*j)[2], r.z, name)) return;
    v = r;
}

namespace {
// Accepts exactly "#rrggbb" or "#rrggbbaa", in either letter case, and changes c only on success.
// "#ff8000" gives 255, 128, 0 and the preset alpha 255, so (1, 0.502, 0, 1).
bool parseHex(const std::string& s, Color& c) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned vals[4] = {0, 0, 0, 255};
    // i is the character before each pair: 0, 2 and 4 for seven characters, and also 6 for nine.
    // The digits are at i + 1 and i + 2, and i / 2 is the channel.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        unsigned v = 0;
        for (int k = 1; k <= 2; ++k) {
            char ch = s[i + static_cast<std::size_t>(k)];
            v <<= 4;
            if (ch >= '0' && ch <= '9') v |= static_cast<unsigned>(ch - '0');
            else if (ch >= 'a' && ch <= 'f') v |= static_cast<unsigned>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F') v |= static_cast<unsigned>(ch - 'A' + 10);
            else return false;
        }
        vals[i / 2] = v;
    }
    c = {vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f};
    return true;
}
}  // namespace

void JsonReader::visit(const char* name, Color& v, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    if (j->is_string()) {
        Color c;
        if (parseHex(j->get_ref<const std::string&>(), c)) {
            v = c;
            return;
        }
    } else if (j->is_array() && (j->size() == 3 || j->size() == 4)) {
        Color c;
        // Lets one loop fill three or four channels. With three numbers the alpha stays at what a
        // fresh Color has, and the field is written only after all of them have been read.
        float* parts[4] = {&c.r, &c.g, &c.b, &c.a};
        for (std::size_t i = 0; i < j->size(); ++i)
            if (!readFloat((*j)[i], *parts[i], name)) return;
        v = c;
        return;
    }
    // Reached by a text that parseHex refused as well as by values of the wrong type or length.
    fail(name, std::string("must be [r, g, b, a] or \"#rrggbb\", got ") + brief(*j));
}

void JsonReader::visit(const char* name, Ref<Object>& v, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    // A null clears the field at once, while a missing key leaves it alone. No reference is
    // queued.
    if (j->is_null()) {
        v.reset();
        return;
    }
    Ref<Object>* target = &v;
    b_.refs.push_back({&scope_, *j,
                       [target](Object* o) {
                           *target = o;
                           return std::string();
                       },
                       where_ + ": \"" + fieldLabel(name) + "\"", true});
}

// Takes either a plain object reference or {"object": ..., "component": ...}. The first form binds
// the first component that the slot accepts; the second also requires the registered type name to
// match.
void JsonReader::visitComponentRef(const char* name, const ComponentRefSlot& slot, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    if (j->is_null()) {
        slot.set(slot.ref, nullptr);
        return;
    }
    json objectPart = *j;
    std::string typeName;
    if (j->is_object()) {
        if (!j->contains("object")) return fail(name, "needs an \"object\" to point at");
        objectPart = (*j)["object"];
        if (j->contains("component") && !readText((*j)["component"], typeName, name)) return;
    }
    // The closure holds its own copy of the slot, because the parameter is a reference that need
    // not outlive this call.
    ComponentRefSlot s = slot;
    b_.refs.push_back({&scope_, objectPart,
                       [s, typeName](Object* o) -> std::string {
                           for (std::size_t i = 0; i < o->componentCount(); ++i) {
                               Component* c = o->component(i);
                               if (!typeName.empty() &&
                                   ComponentRegistry::instance().nameOf(*c) != typeName)
                                   continue;
                               // set both tests the type and binds: false means this component
                               // does not suit the field, and the search goes on in component
                               // order.
                               if (s.set(s.ref, c)) return {};
                           }
                           return "names \"" + o->path() + "\", which has no " +
                                  (typeName.empty() ? std::string("component of the field's type")
                                                    : typeName + " of the field's type");
                       },
                       where_ + ": \"" + fieldLabel(name) + "\"", true});
}

// Reads a call in two stages. The method name and a plain argument are stored now; the target
// component, and an argument that is an object, are queued because they need the finished tree.
void JsonReader::visit(const char* name, MethodCall& v, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    if (j->is_null()) {
        v = MethodCall{};
        return;
    }
    if (!j->is_object() || !j->contains("target") || !j->contains("method") ||
        !(*j)["method"].is_string())
        return fail(name, "must be {\"target\": ..., \"method\": ...}, got " + brief(*j));
    // An unknown key is reported, but the known ones are still read, so that one load shows
    // further mistakes too.
    for (auto it = j->begin(); it != j->end(); ++it) {
        if (it.key() != "target" && it.key() != "method" && it.key() != "component" &&
            it.key() != "argument")
            fail(name, "has an unknown key \"" + it.key() + "\"");
    }
    v.method = (*j)["method"].get_ref<const std::string&>();
    std::string typeName;
    if (j->contains("component") && !readText((*j)["component"], typeName, name)) return;
    if (j->contains("argument")) {
        const json& a = (*j)["argument"];
        int whole = 0;
        float x = 0;
        std::string why;
        // Whole numbers have to be tested before is_number, which is true for them as well. So 3
        // is stored as an int and 3.0 as a float.
        if (a.is_boolean()) v.argument = a.get<bool>();
        else if (a.is_number_integer()) {
            if (!readWhole(a, whole, why)) return fail(name, "argument " + why);
            v.argument = whole;
        } else if (a.is_number()) {
            if (!readFloat(a, x, name)) return;
            v.argument = x;
        } else if (a.is_string()) v.argument = a.get_ref<const std::string&>();
        else if (a.is_object() && a.contains("object")) {
            // Holds an empty object reference until resolveRefs fills it, so the argument already
            // has the right kind.
            v.argument = Ref<Object>();
            MethodCall* call = &v;
            b_.refs.push_back({&scope_, a["object"],
                               [call](Object* o) {
                                   call->argument = Ref<Object>(o);
                                   return std::string();
                               },
                               where_ + ": \"" + fieldLabel(name) + ".argument\"", true});
        } else if (!a.is_null()) {
            return fail(name, "has an argument that is not a bool, number, text or object");
        }
    }
    MethodCall* call = &v;
    std::string method = v.method;
    b_.refs.push_back(
        {&scope_, (*j)["target"],
         [call, typeName, method](Object* o) -> std::string {
             auto& reg = ComponentRegistry::instance();
             for (std::size_t i = 0; i < o->componentCount(); ++i) {
                 Component* c = o->component(i);
                 if (!typeName.empty() && reg.nameOf(*c) != typeName) continue;
                 // Binds the first component, in component order, that has the method. With a
                 // "component" given, those of other type names have been passed over.
                 if (reg.findMethod(*c, method)) {
                     call->target = c;
                     return {};
                 }
             }
             return "names \"" + o->path() + "\", which has no " +
                    (typeName.empty() ? std::string("component") : typeName) +
                    " with a method \"" + method + "\"";
         },
         where_ + ": \"" + fieldLabel(name) + "\"", false});
}

void JsonReader::visitAsset(const char* name, AssetRefBase& v, const char* kind, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    if (j->is_null()) {
        // Path and data are changed together here and after a successful load, so a failed load
        // leaves the earlier pair in place.
        v.path.clear();
        v.data.reset();
        return;
    }
    if (!j->is_string()) return fail(name, std::string("must name a ") + kind + ", got " + brief(*j));
    std::string path = j->get_ref<const std::string&>();
    if (std::string(kind) == "template") {
        // A component inside a template may name a template to copy later. Naming one that is
        // being expanded right now is refused before the load is tried.
        for (const auto& t : b_.templateStack) {
            if (t == path) return fail(name, "names template \"" + path + "\", which contains itself");
        }
    }
    std::string err;
    b_.templateStack.push_back(path);
    std::shared_ptr<void> data = Assets::instance().load(kind, path, err);
    b_.templateStack.pop_back();
    if (!data) return fail(name, err);
    v.path = path;
    v.data = std::move(data);
}

void JsonReader::visitEnum(const char* name, int& v, std::span<const char* const> names,
                           FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return;
    // Only the exact text of a name is accepted, and its position becomes the value. With names
    // {"left", "right"}, "right" stores 1, while the number 1 is refused.
    if (j->is_string()) {
        const std::string& s = j->get_ref<const std::string&>();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (s == names[i]) {
                v = static_cast<int>(i);
                return;
            }
        }
    }
    std::string choices;
    for (std::size_t i = 0; i < names.size(); ++i) choices += (i ? ", " : "") + std::string(names[i]);
    fail(name, "must be one of " + choices + "; got " + brief(*j));
}

bool JsonReader::beginArray(const char* name, std::size_t& size, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return false;
    if (!j->is_array()) {
        fail(name, std::string("must be an array, got ") + typeWord(*j));
        return false;
    }
    size = j->size();
    // An array within an array has no name and starts with an empty label; beginElement then adds
    // the index.
    frames_.emplace_back(j, name ? name : "");
    return true;
}

void JsonReader::beginElement(std::size_t index) {
    Frame& fr = frames_.back();
    fr.element = &(*fr.node)[index];
    // The label still carries the index of the previous element, so it is cut at the bracket
    // first: "sounds[1]" becomes "sounds", then "sounds[2]".
    std::string base = fr.label;
    auto pos = base.find('[');
    if (pos != std::string::npos) base = base.substr(0, pos);
    fr.label = base + "[" + std::to_string(index) + "]";
}

void JsonReader::endElement() {}

void JsonReader::endArray() { frames_.pop_back(); }

bool JsonReader::beginRecord(const char* name, FieldFlags f) {
    const json* j = get(name, f);
    if (!j) return false;
    if (!j->is_object()) {
        fail(name, std::string("must be an object, got ") + typeWord(*j));
        return false;
    }
    frames_.emplace_back(j, name ? name : "");
    return true;
}

void JsonReader::endRecord() {
    // Must come before the pop, because the message takes its path from the frames that are still
    // open.
    checkLeftovers(frames_.back());
    frames_.pop_back();
}

// ------------------------------------------------------------------ builder

// Every object that "A/B/C" names under `base`, following each child of a
// repeated name, so that a path two siblings share is found twice.
void collectPath(Object* base, const std::string& path, std::vector<Object*>& out) {
    // The head is the part before the first slash, matched against the children of base; base
    // itself is not compared. For "Arm/Hand", two children called "Arm" that each hold a "Hand"
    // give two hits. Objects waiting to be destroyed are passed over.
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (std::size_t i = 0; i < base->childCount(); ++i) {
        Object* c = base->child(i);
        if (c->name() != head || c->destroyPending()) continue;
        if (slash == std::string::npos)
            out.push_back(c);
        else
            collectPath(c, path.substr(slash + 1), out);
    }
}

// The one object a path names under `base`; null (with `why` set when it is
// ambiguous) otherwise.
Object* uniquePath(Object* base, const std::string& path, std::string& why) {
    // No hit leaves why untouched. Callers use that to tell "not found", where they may try
    // another meaning of the path, from "ambiguous", where they must stop.
    std::vector<Object*> hits;
    collectPath(base, path, hits);
    if (hits.size() == 1) return hits[0];
    if (hits.size() > 1)
        why = "names \"" + path + "\", which " + std::to_string(hits.size()) +
              " objects are called; give them different names";
    return nullptr;
}

// Tries the meanings of a path from the most exact to the loosest and returns the first that names
// one object. An ambiguous match ends the search with an error and does not fall through to a
// looser meaning. When it returns null, why says the reason.
Object* Builder::resolvePath(const Scope& scope, const std::string& path, std::string& why) const {
    auto uniqueByName = [&](const std::vector<Object*>& roots, const std::string& name) -> Object* {
        std::vector<Object*> hits;
        // Walks the whole tree under the given roots, the roots included, so a bare name finds an
        // object at any depth as long as it is the only one so named.
        std::function<void(Object*)> rec = [&](Object* o) {
            if (o->name() == name) hits.push_back(o);
            for (std::size_t i = 0; i < o->childCount(); ++i) rec(o->child(i));
        };
        for (Object* r : roots) rec(r);
        if (hits.size() == 1) return hits[0];
        if (hits.size() > 1)
            why = "names \"" + name + "\", which " + std::to_string(hits.size()) +
                  " objects are called; use a path such as \"" + hits[1]->path() + "\"";
        return nullptr;
    };
    if (scope.templateRoot) {
        Object* root = scope.templateRoot;
        if (path.empty() || path == ".") return root;
        // Paths are read from the root's children first, so a child that shares the root's name
        // wins over the root.
        if (Object* o = uniquePath(root, path, why)) return o;
        if (!why.empty()) return nullptr;
        if (path == scope.templateName) return root;
        // A path may also begin with the root's own name in the file. With a root called "Rig",
        // "Rig/Arm" has its first four characters cut and is looked up as "Arm".
        if (path.rfind(scope.templateName + "/", 0) == 0) {
            if (Object* o = uniquePath(root, path.substr(scope.templateName.size() + 1), why))
                return o;
            if (!why.empty()) return nullptr;
        }
        if (path.find('/') == std::string::npos)
            if (Object* o = uniqueByName({root}, path)) return o;
    } else {
        auto slash = path.find('/');
        std::string head = path.substr(0, slash);
        // Several roots may share the head, so hits are gathered over all of them before they are
        // counted. A full path that fits is taken even if deeper objects carry the same name.
        std::vector<Object*> hits;
        for (Object* r : scope.roots) {
            if (r->name() != head) continue;
            if (slash == std::string::npos)
                hits.push_back(r);
            else
                collectPath(r, path.substr(slash + 1), hits);
        }
        if (hits.size() == 1) return hits[0];
        if (hits.size() > 1) {
            why = "names \"" + path + "\", which " + std::to_string(hits.size()) +
                  " objects are called; give them different names";
            return nullptr;
        }
        if (slash == std::string::npos)
            if (Object* o = uniqueByName(scope.roots, path)) return o;
    }
    if (why.empty()) why = "names \"" + path + "\"; no such object";
    return nullptr;
}

// Accepts a path as text, and the marker objects "$handle" and "$internal" that stand for
// references in a copied live tree. On null, why is set.
Object* Builder::resolveValue(const Scope& scope, const json& v, std::string& why) const {
    if (v.is_string()) return resolvePath(scope, v.get_ref<const std::string&>(), why);
    long long slot = 0, gen = 0;
    std::string bad;
    if (v.is_object() && v.contains("$handle") && v["$handle"].is_array() &&
        v["$handle"].size() == 2 && readWhole(v["$handle"][0], slot, bad, 0, UINT32_MAX) &&
        readWhole(v["$handle"][1], gen, bad, 0, UINT32_MAX)) {
        // A reference out of a copied live tree: keep pointing at the original.
        if (Tracked* t = detail::resolveSlot(static_cast<std::uint32_t>(slot),
                                             static_cast<std::uint32_t>(gen)))
            if (auto* o = dynamic_cast<Object*>(t)) return o;
        why = "points at an object that no longer exists";
        return nullptr;
    }
    if (v.is_object() && v.contains("$internal") && v["$internal"].is_string())
        return resolvePath(scope, v["$internal"].get_ref<const std::string&>(), why);
    if (v.is_object() && v.contains("$internal") && v["$internal"].is_array() &&
        scope.templateRoot) {
        // A reference inside a copied live tree, by child positions from the
        // copy's root: names may repeat among siblings, positions do not.
        Object* o = scope.templateRoot;
        for (const json& i : v["$internal"]) {
            long long at = 0;
            // For an object without children the upper limit is -1, so no position fits and the
            // walk stops.
            if (!readWhole(i, at, bad, 0, static_cast<long long>(o->childCount()) - 1)) {
                o = nullptr;
                break;
            }
            o = o->child(static_cast<std::size_t>(at));
        }
        if (o) return o;
        why = "points at " + brief(v) + ", which the copy does not have";
        return nullptr;
    }
    why = "must name an object by its path, got " + brief(v);
    return nullptr;
}

// Runs after the whole tree is built and the template roots are set in their scopes. A reference
// that fails is reported and the others are still tried.
void Builder::resolveRefs() {
    for (auto& r : refs) {
        if (r.value.is_null()) {
            if (!r.nullable) error(r.where + " must name an object");
            continue;
        }
        std::string why;
        Object* o = resolveValue(*r.scope, r.value, why);
        if (!o) {
            error(r.where + " " + why);
            continue;
        }
        std::string bad = r.apply(o);
        if (!bad.empty()) error(r.where + " " + bad);
    }
    refs.clear();
}

// Applies the keys an entry has and keeps the object's current value for the rest. It therefore
// serves a new object, a placed template copy, whose own placement must survive, and the placement
// part of an override.
void Builder::applyTransform(Object& o, const json& entry, const std::string& where) {
    // Positions, rotations and scales go straight to physics and drawing:
    // each number must be finite and of a sane size (engine/scene/ContentJson.h).
    auto readVec = [&](const char* key, Vec3 def, bool allowScalar, NumberRange range) -> Vec3 {
        auto it = entry.find(key);
        if (it == entry.end()) return def;
        const json& j = *it;
        std::string why;
        // Starts from the current value, so [4, 5] on an object with z 3 gives (4, 5, 3). On a bad
        // number the whole vector stays as it was, because the default is returned and not this
        // half-filled array.
        float x[3] = {def.x, def.y, def.z};
        if (allowScalar && j.is_number()) {
            if (!readNumber(j, x[0], why, range)) {
                error(where + ": \"" + key + "\" " + why);
                return def;
            }
            // Only "scale" allows this form: 2 means (2, 2, 2).
            return {x[0], x[0], x[0]};
        }
        if (j.is_array() && (j.size() == 2 || j.size() == 3) &&
            std::all_of(j.begin(), j.end(), [](const json& e) { return e.is_number(); })) {
            for (std::size_t i = 0; i < j.size(); ++i) {
                if (!readNumber(j[i], x[i], why, range)) {
                    error(where + ": \"" + key + "\"[" + std::to_string(i) + "] " + why);
                    return def;
                }
            }
            return {x[0], x[1], x[2]};
        }
        error(where + ": \"" + key + "\" must be [x, y] or [x, y, z], got " + brief(j));
        return def;
    };
    Transform& t = o.transform();
    t.setLocalPosition(readVec("position", t.localPosition(), false, anyNumber));
    t.setLocalScale(readVec("scale", t.localScale(), true, scaleRange));
    JsonFields fields(entry, where, errors);
    float degrees = t.localRotation();
    if (fields.has("rotation") && fields.number("rotation", degrees)) t.setLocalRotation(degrees);
    std::string tag;
    if (fields.has("tag") && fields.text("tag", tag)) o.setTag(tag);
    std::string layer;
    if (fields.has("layer") && fields.text("layer", layer)) {
        // find gives a negative index for an unknown name; the layer is then left unchanged and
        // the message lists the valid ones.
        const int index = Layers::current().find(layer);
        if (index >= 0)
            o.setLayer(index);
        else
            fields.fail("layer", "is \"" + layer + "\", which is not a layer (layers: " +
                                     Layers::current().list() + ")");
    }
    bool active = true;
    if (fields.has("active") && fields.boolean("active", active)) o.setActive(active);
}

// Lets the component pull its fields out of the JSON, then reports what it did not ask for. The
// order matters, since the reader learns the known names only from the calls that reflect makes.
void Builder::readComponent(Component& c, const json& fields, const Scope& scope,
                            const std::string& where,
                            std::initializer_list<std::string_view> allowed,
                            bool overriding) {
    JsonReader reader(*this, scope, fields, where, overriding);
    c.reflect(reader);
    for (const std::string& k : reader.leftovers(allowed))
        error(where + ": unknown field \"" + k + "\"");
    // Belongs to the entry and is not a reflected field, which is why callers list it among the
    // allowed keys. It is applied after the fields have been read.
    if (fields.contains("enabled")) {
        bool enabled = true;
        JsonFields own(fields, where, errors);
        if (own.boolean("enabled", enabled)) c.setEnabled(enabled);
    }
}

// Adds the listed components in file order. A faulty entry is reported and skipped, and the rest
// are still made, so one load can report several.
void Builder::addComponents(Object& o, const json& list, Scope& scope, const std::string& ptr) {
    if (!list.is_array()) {
        error("object " + objectLabel(o.path()) + ": \"components\" must be an array");
        return;
    }
    auto& reg = ComponentRegistry::instance();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& cj = list[i];
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            error("object " + objectLabel(o.path()) + ": component " + std::to_string(i) +
                  " needs a \"type\" (" + ptr + "/components/" + std::to_string(i) + ")");
            continue;
        }
        const std::string& type = cj["type"].get_ref<const std::string&>();
        std::unique_ptr<Component> c = reg.make(type);
        if (!c) {
            error("object " + objectLabel(o.path()) + ": unknown component type \"" + type + "\"");
            continue;
        }
        Component* raw = c.get();
        // Ownership passes to the object here, so the component is used through raw from now on.
        o.attachComponent(std::move(c));
        readComponent(*raw, cj, scope, type + " on " + objectLabel(o.path()), {"type", "enabled"});
    }
}

// Builds one entry with everything below it and returns its object. Each null result comes with an
// error already recorded, which lets callers skip the entry without reporting it again. ptr is the
// place in the JSON and parentPath the place in the tree, both for messages.
Object* Builder::buildEntry(const json& entry, Object* parent, Scope& scope, const std::string& ptr,
                            const std::string& parentPath) {
    if (!entry.is_object()) {
        error("object at " + ptr + " must be a JSON object, got " + typeWord(entry));
        return nullptr;
    }
    static const std::set<std::string> objectKeys = {"name", "tag", "layer", "active", "position", "rotation",
                                                     "scale", "components", "children", "template",
                                                     "overrides"};
    std::string name = "Object";
    if (auto n = entry.find("name"); n != entry.end() && n->is_string())
        name = n->get_ref<const std::string&>();
    else if (n != entry.end())
        JsonFields(entry, "object at " + ptr, errors).text("name", name);
    // Worked out from the file, because no object exists yet whose path() could be asked.
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (!objectKeys.count(it.key()))
            error("object " + objectLabel(path) + ": unknown key \"" + it.key() + "\"");
    }

    Object* o = nullptr;
    if (auto t = entry.find("template"); t != entry.end()) {
        if (!t->is_string()) {
            error("object " + objectLabel(path) + ": \"template\" must name a template");
            return nullptr;
        }
        const std::string& tname = t->get_ref<const std::string&>();
        for (const auto& s : templateStack) {
            if (s == tname) {
                error("object " + objectLabel(path) + ": template \"" + tname +
                      "\" contains itself");
                return nullptr;
            }
        }
        std::string err;
        templateStack.push_back(tname);
        auto data = Assets::instance().load("template", tname, err);
        if (!data) {
            templateStack.pop_back();
            error("object " + objectLabel(path) + ": \"template\": " + err);
            return nullptr;
        }
        auto* tmpl = static_cast<Template*>(data.get());
        // The template was checked and compiled when it loaded: its ready
        // form builds the same objects without walking its JSON again.
        if (const CompiledTemplate* compiled = tmpl->compiled())
            o = compiled->build(world_, parent);
        // Falls back to walking the template's JSON when there is no ready form or it built
        // nothing.
        if (!o) {
            const json& root = *static_cast<const json*>(tmpl->rootEntry());
            // References inside the template get a scope of their own, so two copies of one
            // template do not see each other's parts.
            scopes.push_back({});
            Scope& inner = scopes.back();
            inner.templateName = rootName(root);
            o = buildEntry(root, parent, inner, tmpl->file() + "#", parentPath);
            // Set after the build but before resolveRefs, which the outermost caller runs later;
            // the references queued meanwhile hold the address of this scope.
            if (o) inner.templateRoot = o;
        }
        templateStack.pop_back();
        if (!o) return nullptr;
        // Without a "name" in the entry the copy keeps the template root's name; with one it is
        // renamed.
        o->setName(name == "Object" && !entry.contains("name") ? o->name() : name);
        // The earlier path assumed "Object" for an entry without a name, so it is built again from
        // the final one.
        path = parentPath.empty() ? o->name() : parentPath + "/" + o->name();
        // Comes after the template's own placement, so what this entry writes wins and what it
        // leaves out stays as the template has it.
        applyTransform(*o, entry, "object " + objectLabel(path));
        if (auto ov = entry.find("overrides"); ov != entry.end()) {
            if (!ov->is_object()) {
                error("object " + objectLabel(path) + ": \"overrides\" must be an object");
            } else {
                // The keys are paths within the copy, with "" or "." for its root. This runs
                // before the entry's own components and children are added, so overrides reach
                // just what the template made.
                for (auto it = ov->begin(); it != ov->end(); ++it) {
                    std::string why;
                    Object* target =
                        (it.key().empty() || it.key() == ".") ? o : uniquePath(o, it.key(), why);
                    if (!target) {
                        error("object " + objectLabel(path) + ": override for \"" + it.key() +
                              "\": " + (why.empty() ? "the template has no such object" : why));
                        continue;
                    }
                    if (!it.value().is_object()) {
                        error("object " + objectLabel(path) + ": override for \"" + it.key() +
                              "\" must be an object of component types");
                        continue;
                    }
                    // Where the object sits and whether it is on may change
                    // too: a level places the parts of a rig it copies.
                    static const std::set<std::string> placeKeys = {"position", "rotation", "scale",
                                                                    "active"};
                    // Placement keys are split off first, because the other keys in the same
                    // object are taken as component type names.
                    json place = json::object();
                    for (auto ct = it.value().begin(); ct != it.value().end(); ++ct)
                        if (placeKeys.count(ct.key())) place[ct.key()] = ct.value();
                    if (!place.empty()) applyTransform(*target, place, "object " + objectLabel(target->path()));
                    for (auto ct = it.value().begin(); ct != it.value().end(); ++ct) {
                        if (placeKeys.count(ct.key())) continue;
                        Component* comp = nullptr;
                        // If the object has several components of one type, the first takes the
                        // override.
                        for (std::size_t i = 0; i < target->componentCount(); ++i) {
                            if (ComponentRegistry::instance().nameOf(*target->component(i)) ==
                                ct.key()) {
                                comp = target->component(i);
                                break;
                            }
                        }
                        if (!comp) {
                            error("object " + objectLabel(target->path()) + ": override names " +
                                  ct.key() + ", which the object does not have");
                            continue;
                        }
                        if (!ct.value().is_object()) {
                            error(ct.key() + " on " + objectLabel(target->path()) +
                                  ": override must be an object of fields");
                            continue;
                        }
                        // Override values are written in the enclosing file,
                        // so their references resolve there.
                        readComponent(*comp, ct.value(), scope,
                                      ct.key() + " on " + objectLabel(target->path()), {"enabled"},
                                      true);
                    }
                }
            }
        }
    } else {
        if (entry.contains("overrides"))
            error("object " + objectLabel(path) + ": \"overrides\" needs a \"template\"");
        o = &world_.createStaged(name, parent);
        applyTransform(*o, entry, "object " + objectLabel(path));
    }

    // A template expanded at the top level also builds its root with a null parent, but under an
    // inner scope. The comparison with the front scope keeps that call out, so the object is
    // listed once, by the entry that places it.
    if (!parent && !scope.templateRoot && scopes.size() && &scope == &scopes.front())
        scope.roots.push_back(o);
    if (auto c = entry.find("components"); c != entry.end()) addComponents(*o, *c, scope, ptr);
    if (auto ch = entry.find("children"); ch != entry.end()) {
        if (!ch->is_array()) {
            error("object " + objectLabel(path) + ": \"children\" must be an array");
        } else {
            // The result is not needed: a child that failed has recorded its error, and its
            // siblings are still built.
            for (std::size_t i = 0; i < ch->size(); ++i)
                buildEntry((*ch)[i], o, scope, ptr + "/children/" + std::to_string(i), path);
        }
    }
    return o;
}

bool parseJson(const std::string& file, const std::string& text, json& out, std::string& error) {
    return parseJsonText(file, text, out, error);
}

bool readFile(const std::string& file, std::string& text, std::string& error) {
    return readTextFile(file, text, error);
}

// Run before anything is built. A "format" that is absent or not a whole number gets the first
// message, a number other than kFormat the second.
bool checkFormat(const std::string& file, const json& doc, std::string& error) {
    if (!doc.is_object()) {
        error = file + ": error: the file must hold a JSON object";
        return false;
    }
    auto f = doc.find("format");
    std::string why;
    long long format = 0;
    if (f == doc.end() || !readWhole(*f, format, why)) {
        error = file + ": error: missing \"format\": " + std::to_string(kFormat);
        return false;
    }
    if (format != kFormat) {
        error = file + ": error: format " + std::to_string(format) +
                " is not one this build reads (it reads " + std::to_string(kFormat) + ")";
        return false;
    }
    return true;
}

// Detaches and frees what a failed build staged.
void discardBuilt(World& world, Object* root) {
    // A build can fail before it has made its root, so null is an ordinary case here.
    if (!root) return;
    world.destroyImmediate(*root);
}

}  // namespace

// Bad JSON or a wrong format returns at once with that one message. Later mistakes are collected
// over the whole scene, and error then holds the full report.
bool buildSceneText(World& world, const std::string& file, const std::string& text,
                    std::string& error) {
    json doc;
    if (!parseJson(file, text, doc, error)) return false;
    if (!checkFormat(file, doc, error)) return false;
    Builder b(world, file);
    // The scene's scope must be the first one pushed, because buildEntry recognises top-level
    // objects by it.
    b.scopes.push_back({});
    static const std::set<std::string> sceneKeys = {"format", "name", "objects"};
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (!sceneKeys.count(it.key())) b.error("unknown key \"" + it.key() + "\" at the top level");
    auto objs = doc.find("objects");
    if (objs == doc.end() || !objs->is_array()) {
        b.error("\"objects\" must be an array of objects");
    } else {
        for (std::size_t i = 0; i < objs->size(); ++i)
            b.buildEntry((*objs)[i], nullptr, b.scopes.front(), "/objects/" + std::to_string(i), "");
    }
    // Waits for the last object, so entries may refer to each other in either direction.
    b.resolveRefs();
    if (!b.errors.empty()) {
        error = b.errors.report("scene not loaded");
        return false;
    }
    return true;
}

bool buildSceneFile(World& world, const std::string& file, std::string& error) {
    std::string text;
    if (!readFile(file, text, error)) return false;
    return buildSceneText(world, file, text, error);
}

// rootEntry must point to a nlohmann json value; the untyped pointer is cast back without a check.
// On failure the half-built copy is destroyed, even when a parent was given, and null is returned
// with error set.
Object* buildTemplateCopy(World& world, const std::string& file, const void* rootEntry,
                          Object* parent, std::string& error) {
    const json& root = *static_cast<const json*>(rootEntry);
    Builder b(world, file);
    b.scopes.push_back({});
    Scope& scope = b.scopes.back();
    scope.templateName = rootName(root);
    Object* o = b.buildEntry(root, parent, scope, "#", parent ? parent->path() : "");
    // Has to be set before resolveRefs, so that the template's references stay inside this copy.
    if (o) scope.templateRoot = o;
    b.resolveRefs();
    if (!b.errors.empty()) {
        error = b.errors.report("template not copied");
        discardBuilt(world, o);
        return nullptr;
    }
    return o;
}

// Loads ahead of time what a scene names, without building it. Failures are not passed on:
// buildEntry loads the same templates again and reports there what is wrong.
void loadTemplatesNamedBy(const std::string& sceneFile) {
    std::string text, err;
    json doc;
    if (!readFile(sceneFile, text, err) || !parseJson(sceneFile, text, doc, err)) return;
    Assets& assets = Assets::instance();
    const bool sounds = assets.hasKind("sound");
    // A stack of pointers into doc takes the place of recursion, so doc must not change during the
    // walk.
    std::vector<const json*> todo{&doc};
    while (!todo.empty()) {
        const json& j = *todo.back();
        todo.pop_back();
        if (j.is_object()) {
            // Matches a "template" key at any depth. Templates nested inside that file are not
            // walked here, but loading it builds it once, which loads them as well.
            if (auto t = j.find("template"); t != j.end() && t->is_string())
                assets.load("template", t->get_ref<const std::string&>(), err);
            for (const json& v : j) todo.push_back(&v);
        } else if (j.is_array()) {
            for (const json& v : j) todo.push_back(&v);
        } else if (sounds && j.is_string()) {
            // A sound the scene names: a compressed one (the music) then
            // decodes on a thread of its own while the window opens.
            const std::string& s = j.get_ref<const std::string&>();
            // Any text in the scene gets here, names and tags included. The slash is a cheap first
            // test, and resolve then tells whether the text names a sound at all.
            if (s.find('/') != std::string::npos && !assets.resolve("sound", s).empty())
                assets.load("sound", s, err);
        }
    }
}

void registerTemplateAssets() {
    Assets::instance().registerKind(
        "template", {".json"}, [](const std::string& file, std::string& why) -> std::shared_ptr<void> {
            // A template that, through its own contents, names itself would
            // load forever; the files being loaded right now are the chain.
            static std::vector<std::string> loading;
            for (const auto& f : loading) {
                if (f == file) {
                    why = file + ": error: the template contains itself";
                    return nullptr;
                }
            }
            loading.push_back(file);
            // Takes the file off the chain on every return below. It is created after the push, so
            // the early return for a cycle removes nothing it did not add.
            struct Pop {
                ~Pop() { loading.pop_back(); }
            } pop;
            std::string text, err;
            if (!readFile(file, text, err)) {
                why = err;
                return nullptr;
            }
            auto doc = std::make_shared<json>();
            if (!parseJson(file, text, *doc, err) || !checkFormat(file, *doc, err)) {
                why = err;
                return nullptr;
            }
            if (!doc->contains("root") || !(*doc)["root"].is_object()) {
                why = file + ": error: a template needs a \"root\" object";
                return nullptr;
            }
            for (auto it = doc->begin(); it != doc->end(); ++it) {
                if (it.key() != "format" && it.key() != "root") {
                    why = file + ": error: unknown key \"" + it.key() + "\" at the top level";
                    return nullptr;
                }
            }
            // Moved into an allocation of its own, because the root has to outlive doc: the JSON
            // fallback in buildEntry reads it for later copies.
            auto rootJson = std::make_shared<json>(std::move((*doc)["root"]));
            // Build it once, unattached, so a broken template is reported
            // where it is named rather than when the game first copies it.
            World& w = World::current();
            std::string buildErr;
            // The trial copy is built in the current world, so a world must exist whenever a
            // template is loaded.
            Object* probe = buildTemplateCopy(w, file, rootJson.get(), nullptr, buildErr);
            if (!probe) {
                why = buildErr;
                return nullptr;
            }
            // Copies are made from a ready form recorded from this build,
            // rather than by walking the JSON again for each copy.
            auto compiled = CompiledTemplate::compile(*probe);
            // Only after compile, which reads the live trial copy. The copy must be gone before
            // the loader returns, or it would remain in the current world as an extra object.
            discardBuilt(w, probe);
            // The untyped pointer shares ownership with rootJson and points to the json itself, so
            // the Template keeps the data alive and rootEntry can be cast back to json.
            return std::make_shared<Template>(
                file, std::shared_ptr<const void>(rootJson, rootJson.get()), std::move(compiled));
        });
}

}  // namespace engine
