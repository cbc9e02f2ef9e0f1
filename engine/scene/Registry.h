/*
 * Maps scene names to component factories and to methods callable by name. add() records a type
 * and returns a Builder, whose chained calls wrap member functions of differing signatures into
 * the one Method form. When such a Method runs, it casts the component back to its type and
 * converts the stored Argument to the parameter's type. A base type has to be added before a
 * derived type names it in inherits().
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/Reflect.h"

namespace engine {

// Every component type the scenes may name, with its factory and the methods
// that buttons and animation events may call. Each subsystem registers its
// types in one list (for example game/flight/registerFlight.cpp).
class ComponentRegistry {
public:
    using Method = std::function<void(Component&, const Argument&)>;
    struct TypeInfo {
        std::string name;
        std::type_index type;
        std::function<std::unique_ptr<Component>()> make;
        // Keyed by name alone, so registering a second overload replaces the first.
        std::unordered_map<std::string, Method> methods;
        // Filled together with `methods` under the same key; findMethod() relies on that when it
        // reads the argument type with at().
        std::unordered_map<std::string, std::string> methodArgument;  // "", "int", ...
        const TypeInfo* base = nullptr;  // methods are inherited from here
    };

    template <class T>
    class Builder {
    public:
        explicit Builder(TypeInfo& info, ComponentRegistry& reg) : info_(info), reg_(reg) {}
        // Methods of a registered base class become callable on T as well.
        template <class B>
        Builder& inherits() {
            // Looked up right now: a base not yet registered leaves this null and its methods
            // unreachable from T. There is one link, so a second call replaces the first. T must
            // really derive from B, because B's methods cast the component to B.
            info_.base = reg_.find(typeid(B));
            return *this;
        }
        Builder& method(const std::string& name, void (T::*fn)()) {
            info_.methodArgument[name] = "";
            // The cast is unchecked; it holds because findMethod() starts from the component's own
            // dynamic type.
            info_.methods[name] = [fn](Component& c, const Argument&) {
                (static_cast<T&>(c).*fn)();
            };
            return *this;
        }
        // References and const are stripped to pick the conversion, so a `const std::string&`
        // parameter is handled as a string.
        template <class A>
        Builder& method(const std::string& name, void (T::*fn)(A)) {
            using V = std::remove_cvref_t<A>;
            info_.methodArgument[name] = argumentName<V>();
            info_.methods[name] = [fn](Component& c, const Argument& a) {
                (static_cast<T&>(c).*fn)(convertArgument<V>(a));
            };
            return *this;
        }

    private:
        TypeInfo& info_;
        ComponentRegistry& reg_;
    };

    static ComponentRegistry& instance();

    // T needs a default constructor, since the factory passes no arguments.
    template <class T>
    Builder<T> add(const std::string& name) {
        TypeInfo& info = addType(name, typeid(T), [] { return std::make_unique<T>(); });
        return Builder<T>(info, *this);
    }

    const TypeInfo* find(const std::string& name) const;
    const TypeInfo* find(std::type_index type) const;
    // The registered name of a component's dynamic type ("" if unregistered).
    const std::string& nameOf(const Component& c) const;
    // The caller owns the result; null when the name is unknown.
    std::unique_ptr<Component> make(const std::string& name) const;
    // Looks the method up on the component's type and its bases.
    const Method* findMethod(const Component& c, const std::string& method,
                             std::string* argumentType = nullptr) const;
    std::vector<std::string> typeNames() const;

    template <class V>
    static const char* argumentName() {
        if constexpr (std::is_same_v<V, bool>) return "bool";
        else if constexpr (std::is_same_v<V, int>) return "int";
        else if constexpr (std::is_same_v<V, float>) return "float";
        else if constexpr (std::is_same_v<V, std::string>) return "string";
        else if constexpr (std::is_same_v<V, Object*>) return "object";
        else static_assert(sizeof(V) == 0, "unsupported bound-method argument");
    }
    // Never fails: an argument of an unsuitable kind becomes false, zero, empty text or null. Only
    // int and float convert into each other, so 3 reaches a float method as 3.0, while 2.7 reaches
    // an int method as 2, its fraction cut off. An int 1 given to a bool method arrives as false.
    template <class V>
    static V convertArgument(const Argument& a) {
        if constexpr (std::is_same_v<V, Object*>) {
            auto* r = std::get_if<Ref<Object>>(&a);
            return r ? r->get() : nullptr;
        } else if constexpr (std::is_same_v<V, float>) {
            if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
            auto* f = std::get_if<float>(&a);
            return f ? *f : 0.0f;
        } else if constexpr (std::is_same_v<V, int>) {
            if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
            auto* i = std::get_if<int>(&a);
            return i ? *i : 0;
        } else {
            auto* v = std::get_if<V>(&a);
            return v ? *v : V{};
        }
    }

private:
    TypeInfo& addType(const std::string& name, std::type_index type,
                      std::function<std::unique_ptr<Component>()> make);
    // Owns the entries. Each sits in its own allocation, so the raw pointers in byType_ and
    // `base`, and a Builder's reference, survive growth of the map.
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

}  // namespace engine
