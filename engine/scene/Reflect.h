#pragma once
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

namespace engine {

// How a scene field is declared: optional (the member's initial value is the
// default) or required (a scene that leaves it out does not load).
// Number fields may also narrow the values a file may give them; a count that
// makes work or memory (particles, copies) says how many is sane:
//     engine::field(r, "n", n, engine::required.within(0, 360));
// Every number is finite and within ±1e6 in any case.
struct FieldFlags {
    bool required = false;
    double min = -1e6;
    double max = 1e6;
    constexpr FieldFlags within(double lo, double hi) const { return {required, lo, hi}; }
};
inline constexpr FieldFlags required{true};
inline constexpr FieldFlags optional{false};

// A file the scene names: a sprite, a sound, a font, an animation, a video or
// a template. `path` is what the scene wrote; `data` is the loaded asset,
// shared by every field that names the same path. Asset types declare
//     static constexpr const char* assetKind = "sprite";
// and a loader registered with Assets (engine/scene/Assets.h).
struct AssetRefBase {
    std::string path;
    std::shared_ptr<void> data;
    bool empty() const { return !data; }
};
template <class T>
struct Asset : AssetRefBase {
    T* get() const { return static_cast<T*>(data.get()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return data != nullptr; }
    static constexpr const char* kind() { return T::assetKind; }
};

// A value handed to a bound method: nothing, a bool, an int, a float, a text
// or an object.
using Argument = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

// A scene-bound call: a button's click, an animation event. The method is
// looked up by name in the component registry when it is invoked.
struct MethodCall {
    Ref<Component> target;
    std::string method;
    Argument argument;
};
// Calls it; returns false (with a message) when the target is gone or the
// method is unknown.
bool invoke(const MethodCall& call, std::string* error = nullptr);

// How a component-typed reference is written and read without the reflector
// knowing the component's type.
struct ComponentRefSlot {
    const char* typeName;                   // for messages
    Component* (*get)(const void* ref);     // current target
    bool (*set)(void* ref, Component* c);   // false when `c` is not of the type
    void* ref;
    const void* cref;
};

// Visits a component's fields. The scene loader reads them from JSON, the
// template copier copies them, the dump writes them out. Components do not
// call these directly; they call engine::field() (below).
class Reflector {
public:
    virtual ~Reflector() = default;
    // `name` is the field name, or nullptr for the current array element.
    virtual void visit(const char* name, bool& v, FieldFlags f) = 0;
    virtual void visit(const char* name, int& v, FieldFlags f) = 0;
    virtual void visit(const char* name, float& v, FieldFlags f) = 0;
    virtual void visit(const char* name, double& v, FieldFlags f) = 0;
    virtual void visit(const char* name, std::string& v, FieldFlags f) = 0;
    virtual void visit(const char* name, Vec2& v, FieldFlags f) = 0;
    virtual void visit(const char* name, Vec3& v, FieldFlags f) = 0;
    virtual void visit(const char* name, Color& v, FieldFlags f) = 0;
    virtual void visit(const char* name, Ref<Object>& v, FieldFlags f) = 0;
    virtual void visit(const char* name, MethodCall& v, FieldFlags f) = 0;
    virtual void visitComponentRef(const char* name, const ComponentRefSlot& slot,
                                   FieldFlags f) = 0;
    virtual void visitAsset(const char* name, AssetRefBase& v, const char* kind,
                            FieldFlags f) = 0;
    // Enumerations are written by name in scene files.
    virtual void visitEnum(const char* name, int& v, std::span<const char* const> names,
                           FieldFlags f) = 0;
    // Arrays: `size` goes in as the current size; the reflector may change it
    // (the caller then resizes) and returns false to skip the array.
    virtual bool beginArray(const char* name, std::size_t& size, FieldFlags f) = 0;
    virtual void beginElement(std::size_t index) = 0;
    virtual void endElement() = 0;
    virtual void endArray() = 0;
    // Records (a struct with its own reflect(Reflector&)).
    virtual bool beginRecord(const char* name, FieldFlags f) = 0;
    virtual void endRecord() = 0;
    // True when the reflector writes into the fields (loader, copier).
    virtual bool writesFields() const = 0;
};

// Enumerations opt in with a free function found by lookup:
//     std::span<const char* const> enumNames(MyEnum);
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { enumNames(e) } -> std::convertible_to<std::span<const char* const>>;
};
template <class R>
concept Record = requires(R r, Reflector& rf) { r.reflect(rf); } && !std::is_base_of_v<Component, R>;

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using type = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<Asset<T>> : std::true_type {
    using type = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using type = T;
};

// Declares one field; call it from a component's reflect() for each scene
// field, in declaration order:
//     void AddGravity::reflect(engine::Reflector& r) {
//         engine::field(r, "radius", radius, engine::required);
//     }
template <class T>
void field(Reflector& r, const char* name, T& v, FieldFlags f = {}) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                  std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                  std::is_same_v<T, Color> || std::is_same_v<T, Ref<Object>> ||
                  std::is_same_v<T, MethodCall>) {
        r.visit(name, v, f);
    } else if constexpr (IsRef<T>::value) {
        using C = typename IsRef<T>::type;
        static_assert(std::is_base_of_v<Component, C>, "Ref fields point at objects or components");
        ComponentRefSlot slot{
            typeid(C).name(),
            [](const void* ref) -> Component* { return static_cast<const Ref<C>*>(ref)->get(); },
            [](void* ref, Component* c) {
                if (!c) {
                    static_cast<Ref<C>*>(ref)->reset();
                    return true;
                }
                C* t = dynamic_cast<C*>(c);
                if (!t) return false;
                *static_cast<Ref<C>*>(ref) = t;
                return true;
            },
            &v, &v};
        r.visitComponentRef(name, slot, f);
    } else if constexpr (IsAsset<T>::value) {
        r.visitAsset(name, v, T::kind(), f);
    } else if constexpr (NamedEnum<T>) {
        int i = static_cast<int>(v);
        r.visitEnum(name, i, enumNames(v), f);
        v = static_cast<T>(i);
    } else if constexpr (IsVector<T>::value) {
        std::size_t n = v.size();
        if (!r.beginArray(name, n, f)) return;
        if (n != v.size()) v.resize(n);
        for (std::size_t i = 0; i < v.size(); ++i) {
            r.beginElement(i);
            if constexpr (std::is_same_v<typename IsVector<T>::type, bool>) {
                bool b = v[i];
                field(r, nullptr, b);
                v[i] = b;
            } else {
                field(r, nullptr, v[i]);
            }
            r.endElement();
        }
        r.endArray();
    } else if constexpr (Record<T>) {
        if (!r.beginRecord(name, f)) return;
        v.reflect(r);
        r.endRecord();
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be reflected");
    }
}

}  // namespace engine
