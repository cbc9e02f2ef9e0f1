/*
 * Keeps a built object tree as plain data and makes copies of it without parsing. compile()
 * numbers the objects depth first, then runs each component's reflect() with a Recorder that
 * appends every visited field to a flat list. build() creates the objects in the same order and
 * runs reflect() with a Player that takes the fields back one by one. References are stored as
 * node and component positions and set in a last step, when all objects of the copy exist. Any
 * mismatch discards the copy and clears replays_.
 */
#include "engine/scene/CompiledTemplate.h"

#include <cstring>
#include <iterator>
#include <unordered_map>
#include <variant>

#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Registry.h"

namespace engine {
namespace {

// References are kept as positions in the copy: the object's place in the
// depth-first order, and a component's place on its object.
struct ObjectLink {
    int node = -1;  // -1: none
};
struct ComponentLink {
    int node = -1;  // -1: none
    int index = -1;
};
// Both ends of a call may point into the tree, so the target and an object argument are kept as
// positions, while other arguments are kept as they are.
struct CallValue {
    ComponentLink target;
    std::string method;
    Argument argument;     // an object argument is kept in argumentNode instead
    int argumentNode = -2;  // -2: the argument is not an object; -1: no object
};
// Holds the loaded data along with the path, so copies share one asset and do not load it again.
struct AssetValue {
    std::string path;
    std::shared_ptr<void> data;
};
// A type of its own, so that an enum recorded where a plain int is later visited counts as a
// mismatch.
struct EnumValue {
    int value = 0;
};
// Just the count; the fields of the elements follow as entries of their own. Two elements with x
// and y each make five entries: the size, then x, y, x, y.
struct ArrayValue {
    std::size_t size = 0;
};
// Holds nothing, but marks where a record begins, so the Player notices when one is missing.
struct RecordValue {};

using Value = std::variant<bool, int, float, double, std::string, Vec2, Vec3, Color, ObjectLink,
                           ComponentLink, CallValue, AssetValue, EnumValue, ArrayValue, RecordValue>;

struct Field {
    const char* name;  // the reflect() call's own literal, or null for an element
    Value value;
};

using NodeIndex = std::unordered_map<const Object*, int>;

// Reads a built component's fields, in the order its reflect() visits them.
class Recorder : public Reflector {
public:
    Recorder(const NodeIndex& nodes, std::vector<Field>& out) : nodes_(nodes), out_(out) {}
    // False once a reference could not be turned into a position; the recorded list is then of no
    // use.
    bool ok() const { return ok_; }

    void visit(const char* n, bool& v, FieldFlags) override { put(n, v); }
    void visit(const char* n, int& v, FieldFlags) override { put(n, v); }
    void visit(const char* n, float& v, FieldFlags) override { put(n, v); }
    void visit(const char* n, double& v, FieldFlags) override { put(n, v); }
    void visit(const char* n, std::string& v, FieldFlags) override { put(n, v); }
    void visit(const char* n, Vec2& v, FieldFlags) override { put(n, v); }
    void visit(const char* n, Vec3& v, FieldFlags) override { put(n, v); }
    void visit(const char* n, Color& v, FieldFlags) override { put(n, v); }
    void visit(const char* n, Ref<Object>& v, FieldFlags) override { put(n, ObjectLink{node(v.get())}); }
    void visit(const char* n, MethodCall& v, FieldFlags) override {
        CallValue c;
        c.target = component(v.target.get());
        c.method = v.method;
        // An object pointer stored as it is would make every copy refer to the original's object.
        if (auto* o = std::get_if<Ref<Object>>(&v.argument))
            c.argumentNode = node(o->get());
        else
            c.argument = v.argument;
        put(n, std::move(c));
    }
    void visitComponentRef(const char* n, const ComponentRefSlot& slot, FieldFlags) override {
        put(n, component(slot.get(slot.cref)));
    }
    void visitAsset(const char* n, AssetRefBase& v, const char*, FieldFlags) override {
        put(n, AssetValue{v.path, v.data});
    }
    void visitEnum(const char* n, int& v, std::span<const char* const>, FieldFlags) override {
        put(n, EnumValue{v});
    }
    bool beginArray(const char* n, std::size_t& size, FieldFlags) override {
        put(n, ArrayValue{size});
        return true;
    }
    void beginElement(std::size_t) override {}
    void endElement() override {}
    void endArray() override {}
    bool beginRecord(const char* n, FieldFlags) override {
        put(n, RecordValue{});
        return true;
    }
    void endRecord() override {}
    // Tells reflect() that this visitor only reads.
    bool writesFields() const override { return false; }

private:
    void put(const char* n, Value v) { out_.push_back({n, std::move(v)}); }
    int node(const Object* o) {
        if (!o) return -1;
        // The index holds every object of the tree before recording begins, so a miss means the
        // object lies outside it.
        auto it = nodes_.find(o);
        if (it == nodes_.end()) {
            ok_ = false;  // points out of the tree
            return -1;
        }
        return it->second;
    }
    ComponentLink component(const Component* c) {
        if (!c) return {};
        const Object& o = c->object();
        // The position on the object identifies the component, which keeps two of the same type
        // apart.
        for (std::size_t i = 0; i < o.componentCount(); ++i)
            if (o.component(i) == c) return {node(&o), static_cast<int>(i)};
        ok_ = false;
        return {};
    }

    const NodeIndex& nodes_;
    std::vector<Field>& out_;
    bool ok_ = true;
};

// A reference of the copy, set once every object of the copy exists.
struct PendingLink {
    // Says what `target` points to, and so which cast build() uses.
    enum class Kind { Object, Component, CallTarget, CallArgument } kind;
    // Points at the field inside the new component, which must stay in place until the links are
    // set.
    void* target;
    ComponentRefSlot slot;  // Kind::Component only
    ComponentLink link;
};

// Writes recorded fields into a new component, in the same order.
class Player : public Reflector {
public:
    Player(const std::vector<Field>& fields, std::vector<PendingLink>& links)
        : fields_(fields), links_(links) {}
    // Fields left over count as failure too: they mean that reflect() visited fewer than were
    // recorded.
    bool ok() const { return ok_ && at_ == fields_.size(); }

    void visit(const char* n, bool& v, FieldFlags) override { take(n, v); }
    void visit(const char* n, int& v, FieldFlags) override { take(n, v); }
    void visit(const char* n, float& v, FieldFlags) override { take(n, v); }
    void visit(const char* n, double& v, FieldFlags) override { take(n, v); }
    void visit(const char* n, std::string& v, FieldFlags) override { take(n, v); }
    void visit(const char* n, Vec2& v, FieldFlags) override { take(n, v); }
    void visit(const char* n, Vec3& v, FieldFlags) override { take(n, v); }
    void visit(const char* n, Color& v, FieldFlags) override { take(n, v); }
    void visit(const char* n, Ref<Object>& v, FieldFlags) override {
        const auto* l = next<ObjectLink>(n);
        if (!l) return;
        // Emptied first, so a recorded null also replaces whatever the constructor put there.
        v.reset();
        if (l->node >= 0) links_.push_back({PendingLink::Kind::Object, &v, {}, {l->node, -1}});
    }
    void visit(const char* n, MethodCall& v, FieldFlags) override {
        const auto* c = next<CallValue>(n);
        if (!c) return;
        v.method = c->method;
        v.target.reset();
        if (c->target.node >= 0) links_.push_back({PendingLink::Kind::CallTarget, &v, {}, c->target});
        // Of the two negative values, -2 copies the stored argument, while -1 means an object
        // argument that was null.
        if (c->argumentNode == -2) {
            v.argument = c->argument;
        } else {
            // Keeps the argument an object reference even when it stays empty.
            v.argument = Ref<Object>();
            if (c->argumentNode >= 0)
                links_.push_back({PendingLink::Kind::CallArgument, &v, {}, {c->argumentNode, -1}});
        }
    }
    void visitComponentRef(const char* n, const ComponentRefSlot& slot, FieldFlags) override {
        const auto* l = next<ComponentLink>(n);
        if (!l) return;
        // The slot hides the reference's real type, so clearing it goes through its own setter.
        slot.set(slot.ref, nullptr);
        if (l->node >= 0) links_.push_back({PendingLink::Kind::Component, nullptr, slot, *l});
    }
    void visitAsset(const char* n, AssetRefBase& v, const char*, FieldFlags) override {
        const auto* a = next<AssetValue>(n);
        if (!a) return;
        v.path = a->path;
        v.data = a->data;
    }
    void visitEnum(const char* n, int& v, std::span<const char* const>, FieldFlags) override {
        if (const auto* e = next<EnumValue>(n)) v = e->value;
    }
    bool beginArray(const char* n, std::size_t& size, FieldFlags) override {
        const auto* a = next<ArrayValue>(n);
        if (!a) return false;
        // Hands the recorded count back to reflect(), whose visits to the elements must then match
        // the entries that follow.
        size = a->size;
        return true;
    }
    void beginElement(std::size_t) override {}
    void endElement() override {}
    void endArray() override {}
    bool beginRecord(const char* n, FieldFlags) override { return next<RecordValue>(n) != nullptr; }
    void endRecord() override {}
    bool writesFields() const override { return true; }

private:
    // Gives the next recorded value if its name and type fit the field being visited, else null.
    // After one failure every later call fails as well, so the remaining fields are left alone
    // rather than filled from the wrong entries.
    template <class T>
    const T* next(const char* n) {
        if (!ok_ || at_ >= fields_.size()) return fail<T>();
        const Field& f = fields_[at_];
        // The same reflect() code visits the fields, so the names are
        // normally the very same literals.
        if (f.name != n && (!f.name || !n || std::strcmp(f.name, n) != 0)) return fail<T>();
        // The held type must be exactly T: a field recorded as float is not accepted for a double.
        const T* v = std::get_if<T>(&f.value);
        if (!v) return fail<T>();
        // Moves on only after a match, so at_ equals the number of fields taken.
        ++at_;
        return v;
    }
    template <class T>
    const T* fail() {
        ok_ = false;
        return nullptr;
    }
    template <class T>
    void take(const char* n, T& v) {
        if (const T* x = next<T>(n)) v = *x;
    }

    const std::vector<Field>& fields_;
    std::vector<PendingLink>& links_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace

// One object of the tree. Nodes are stored parent first, so `parent` is always smaller than the
// node's own index.
struct CompiledTemplate::Node {
    int parent = -1;  // index of the parent node; -1 for the root
    // Used only to reserve room in the copy; the tree's shape comes from `parent`.
    std::size_t children = 0;
    std::string name;
    std::string tag;
    bool active = true;
    int layer = 0;
    Vec3 position;
    float rotation = 0.0f;
    Vec3 scale{1, 1, 1};
    struct Part {
        std::string type;
        bool enabled = true;
        std::vector<Field> fields;
    };
    std::vector<Part> components;
};

// Defined below Node, because destroying the list of nodes needs the complete type.
CompiledTemplate::~CompiledTemplate() = default;

// Works in two passes, since a component may refer to an object that comes later in the tree: all
// objects get their numbers first, then the fields are recorded. Gives null when a component has
// no registered name or a reference leaves the tree.
std::shared_ptr<const CompiledTemplate> CompiledTemplate::compile(Object& root) {
    std::shared_ptr<CompiledTemplate> t(new CompiledTemplate());
    NodeIndex index;
    std::vector<Object*> order;
    // The lambda receives itself as `self` to recurse. A root with children A and B, where A has
    // child C, is numbered root 0, A 1, C 2, B 3.
    auto number = [&](auto& self, Object& o, int parent) -> void {
        index[&o] = static_cast<int>(order.size());
        order.push_back(&o);
        Node n;
        n.parent = parent;
        n.children = o.childCount();
        t->nodes_.push_back(std::move(n));
        // Taken before the loop, because the children's calls make `order` grow.
        const int me = static_cast<int>(order.size()) - 1;
        for (std::size_t i = 0; i < o.childCount(); ++i) self(self, *o.child(i), me);
    };
    number(number, root, -1);

    auto& reg = ComponentRegistry::instance();
    // Fields are recorded into one scratch list and moved into a list of
    // their exact size: one allocation a component instead of one per
    // doubling of its list.
    std::vector<Field> scratch;
    scratch.reserve(64);
    for (std::size_t i = 0; i < order.size(); ++i) {
        Object& o = *order[i];
        Node& n = t->nodes_[i];
        const Transform& tr = o.transform();
        n.name = o.name();
        n.tag = o.tag();
        n.active = o.activeSelf();
        n.layer = o.layer();
        n.position = tr.localPosition();
        n.rotation = tr.localRotation();
        n.scale = tr.localScale();
        for (std::size_t c = 0; c < o.componentCount(); ++c) {
            Component& comp = *o.component(c);
            Node::Part part;
            part.type = reg.nameOf(comp);
            if (part.type.empty()) return nullptr;  // cannot be made by name
            part.enabled = comp.enabled();
            // Clearing keeps the capacity, so the list is allocated again only for a component
            // with more fields than any before.
            scratch.clear();
            Recorder r(index, scratch);
            // Needs a non-const component, as reflect() serves reading and writing alike; the
            // Recorder leaves the fields unchanged.
            comp.reflect(r);
            if (!r.ok()) return nullptr;
            part.fields.assign(std::make_move_iterator(scratch.begin()),
                               std::make_move_iterator(scratch.end()));
            n.components.push_back(std::move(part));
        }
    }
    // A component whose fields cannot be replayed (its reflect() visiting
    // different fields for different values) is found by the first copy,
    // which is then made from JSON, as every later one is (replays()). A
    // trial copy here cost a level's first load a copy of every template.
    return t;
}

// Makes one copy under `parent` and returns its root, or null if any part of it could not be made.
Object* CompiledTemplate::build(World& world, Object* parent) const {
    auto& reg = ComponentRegistry::instance();
    std::vector<Object*> objects;
    objects.reserve(nodes_.size());
    std::vector<PendingLink> links;
    bool ok = true;
    for (const Node& n : nodes_) {
        // The parent's entry is already in `objects`, since nodes come parent first. Only the root
        // goes under the caller's parent.
        Object& o = world.createStaged(n.name, n.parent >= 0 ? objects[n.parent] : parent);
        objects.push_back(&o);
        o.reserve(n.children, n.components.size());
        Transform& tr = o.transform();
        tr.setLocalPosition(n.position);
        tr.setLocalScale(n.scale);
        tr.setLocalRotation(n.rotation);
        // Setters are called only where the value differs from what the new object already has.
        if (o.tag() != n.tag) o.setTag(n.tag);
        if (o.layer() != n.layer) o.setLayer(n.layer);
        if (!n.active) o.setActive(false);
        for (const Node::Part& part : n.components) {
            std::unique_ptr<Component> c = reg.make(part.type);
            if (!c) {
                ok = false;
                // Leaves the component loop only; the test of `ok` after it ends the outer loop.
                break;
            }
            // The reference is taken before ownership moves to the object, as `c` is empty
            // afterwards.
            Component& comp = *c;
            o.attachComponent(std::move(c));
            Player p(part.fields, links);
            comp.reflect(p);
            ok = ok && p.ok();
            if (comp.enabled() != part.enabled) comp.setEnabled(part.enabled);
        }
        if (!ok) break;
    }
    if (ok) {
        // Runs after all objects and components are made, because node 1 may refer to node 3.
        // Every link here has a node of 0 or more; null references were never added.
        for (const PendingLink& l : links) {
            Object* o = objects[static_cast<std::size_t>(l.link.node)];
            // Used by the two call cases only; for a component link `target` is null.
            auto* call = static_cast<MethodCall*>(l.target);
            switch (l.kind) {
                case PendingLink::Kind::Object:
                    *static_cast<Ref<Object>*>(l.target) = o;
                    break;
                case PendingLink::Kind::Component:
                    // A slot that refuses the component fails the whole copy.
                    ok = ok && l.slot.set(l.slot.ref, o->component(static_cast<std::size_t>(l.link.index)));
                    break;
                case PendingLink::Kind::CallTarget:
                    call->target = o->component(static_cast<std::size_t>(l.link.index));
                    break;
                case PendingLink::Kind::CallArgument:
                    call->argument = Ref<Object>(o);
                    break;
            }
        }
    }
    if (!ok) {
        replays_ = false;
        // The first object is the root under which the others were created, so the partial copy is
        // removed from there.
        if (!objects.empty()) world.destroyImmediate(*objects.front());
        return nullptr;
    }
    return objects.front();
}

}  // namespace engine
