/*
 * Keeps the table of component types under both their scene name and their C++ type, and answers
 * the lookups that create a component, name it or find one of its methods. invoke() builds on
 * these: it resolves the call's target, searches the target's type and then its bases for the
 * method, and runs it with the stored argument.
 */
#include "engine/scene/Registry.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

// Built on first use, so types can be registered even during static initialization.
ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry r;
    return r;
}

ComponentRegistry::TypeInfo& ComponentRegistry::addType(
    const std::string& name, std::type_index type,
    std::function<std::unique_ptr<Component>()> make) {
    // Adding a name again reuses its TypeInfo, so pointers to it stay good and its methods remain;
    // the type and factory are replaced.
    auto& slot = byName_[name];
    if (!slot) slot = std::make_unique<TypeInfo>(TypeInfo{name, type, {}, {}, {}, nullptr});
    slot->type = type;
    slot->make = std::move(make);
    byType_[type] = slot.get();
    return *slot;
}

const ComponentRegistry::TypeInfo* ComponentRegistry::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentRegistry::TypeInfo* ComponentRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const std::string& ComponentRegistry::nameOf(const Component& c) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    const TypeInfo* t = find(typeid(c));
    return t ? t->name : none;
}

std::unique_ptr<Component> ComponentRegistry::make(const std::string& name) const {
    const TypeInfo* t = find(name);
    return t && t->make ? t->make() : nullptr;
}

const ComponentRegistry::Method* ComponentRegistry::findMethod(const Component& c,
                                                               const std::string& method,
                                                               std::string* argumentType) const {
    // The search starts at the dynamic type, so a derived type's method hides a base's of the same
    // name. An unregistered type finds nothing, even if its base is registered.
    for (const TypeInfo* t = find(typeid(c)); t; t = t->base) {
        auto it = t->methods.find(method);
        if (it != t->methods.end()) {
            if (argumentType) *argumentType = t->methodArgument.at(method);
            return &it->second;
        }
    }
    return nullptr;
}

std::vector<std::string> ComponentRegistry::typeNames() const {
    std::vector<std::string> out;
    for (auto& [name, info] : byName_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

bool invoke(const MethodCall& call, std::string* error) {
    Component* target = call.target.get();
    if (!target) {
        if (error) *error = "the target of \"" + call.method + "\" no longer exists";
        return false;
    }
    const auto* m = ComponentRegistry::instance().findMethod(*target, call.method);
    if (!m) {
        if (error) {
            *error = "\"" + ComponentRegistry::instance().nameOf(*target) + "\" has no method \"" +
                     call.method + "\"";
        }
        return false;
    }
    (*m)(*target, call.argument);
    // True means the method ran, not that the argument suited it: a text passed to an int method
    // arrives as 0.
    return true;
}

}  // namespace engine
