#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Reflect.h"

namespace engine {

// Writes a component's reflected fields out as JSON: for the dump, and for
// copying a live object (where references inside the copied tree must be
// told apart from references that point outside it).
class JsonWriter : public Reflector {
public:
    // How a reference to an object is written; the default writes its path.
    std::function<nlohmann::json(const Object*)> objectToJson;

    nlohmann::json write(Component& c);

    void visit(const char* name, bool& v, FieldFlags) override { put(name, v); }
    void visit(const char* name, int& v, FieldFlags) override { put(name, v); }
    void visit(const char* name, float& v, FieldFlags) override { put(name, number(v)); }
    void visit(const char* name, double& v, FieldFlags) override { put(name, v); }
    void visit(const char* name, std::string& v, FieldFlags) override { put(name, v); }
    void visit(const char* name, Vec2& v, FieldFlags) override;
    void visit(const char* name, Vec3& v, FieldFlags) override;
    void visit(const char* name, Color& v, FieldFlags) override;
    void visit(const char* name, Ref<Object>& v, FieldFlags) override;
    void visit(const char* name, MethodCall& v, FieldFlags) override;
    void visitComponentRef(const char* name, const ComponentRefSlot& slot, FieldFlags) override;
    void visitAsset(const char* name, AssetRefBase& v, const char* kind, FieldFlags) override;
    void visitEnum(const char* name, int& v, std::span<const char* const> names,
                   FieldFlags) override;
    bool beginArray(const char* name, std::size_t& size, FieldFlags) override;
    void beginElement(std::size_t) override {}
    void endElement() override {}
    void endArray() override;
    bool beginRecord(const char* name, FieldFlags) override;
    void endRecord() override;
    bool writesFields() const override { return false; }

private:
    static nlohmann::json number(float v);
    nlohmann::json objectJson(const Object* o) const;
    nlohmann::json componentJson(const Component* c) const;
    void put(const char* name, nlohmann::json v);
    std::vector<nlohmann::json> stack_;
    std::vector<std::string> names_;
};

}  // namespace engine
