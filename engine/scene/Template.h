#pragma once
#include <memory>
#include <string>

#include "engine/core/Vec.h"
#include "engine/scene/CompiledTemplate.h"
#include "engine/scene/Reflect.h"

namespace engine {

class Object;

// A template: an object tree kept as data (content/templates/<name>.json),
// copied into the running scene on demand. Components name templates with
// an Asset<Template> field.
class Template {
public:
    static constexpr const char* assetKind = "template";

    Template(std::string file, std::shared_ptr<const void> root,
             std::shared_ptr<const CompiledTemplate> compiled = nullptr)
        : file_(std::move(file)), root_(std::move(root)), compiled_(std::move(compiled)) {}
    const std::string& file() const { return file_; }
    // The root entry as parsed JSON (an nlohmann::json), for the scene loader.
    const void* rootEntry() const { return root_.get(); }
    // What copies are made from, when the template could be compiled and
    // its copies replay.
    const CompiledTemplate* compiled() const {
        return compiled_ && compiled_->replays() ? compiled_.get() : nullptr;
    }

private:
    std::string file_;
    std::shared_ptr<const void> root_;
    std::shared_ptr<const CompiledTemplate> compiled_;
};

// Copies a template into the current scene (or under `parent`) at a world
// position and rotation (degrees). Its objects go live at once: onCreate and
// onEnable have run when this returns. References between the copy's own
// objects point inside the copy. Returns null (and logs) if `t` is empty.
Object* instantiate(const Asset<Template>& t, Vec3 position, float rotation = 0.0f,
                    Object* parent = nullptr);
Object* instantiate(const Template& t, Vec3 position, float rotation = 0.0f,
                    Object* parent = nullptr);
// Copies a live object and its children the same way: references inside the
// copied tree are remapped to the copy, references outside it are kept.
Object* instantiate(const Object& original, Vec3 position, float rotation = 0.0f,
                    Object* parent = nullptr);

}  // namespace engine
