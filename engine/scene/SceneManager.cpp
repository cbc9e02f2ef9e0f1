#include "engine/scene/SceneManager.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/scene/SceneFile.h"

namespace engine {

bool SceneManager::loadManifest(const std::string& manifestFile, std::string& error) {
    using json = nlohmann::json;
    entries_.clear();
    std::ifstream in(manifestFile);
    if (!in) {
        error = manifestFile + ": error: cannot open the scene list";
        return false;
    }
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::parse_error& e) {
        error = manifestFile + ": error: not valid JSON (" + e.what() + ")";
        return false;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = manifestFile + ": error: needs \"scenes\": [ ... ]";
        return false;
    }
    auto dir = std::filesystem::path(manifestFile).parent_path();
    const json& list = doc["scenes"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        std::string where = manifestFile + ": error: scene entry " + std::to_string(i);
        if (!e.is_object() || !e.contains("index") || !e["index"].is_number_integer() ||
            !e.contains("file") || !e["file"].is_string()) {
            error = where + " needs \"index\" (a number) and \"file\" (a text)";
            return false;
        }
        int index = e["index"].get<int>();
        if (index != static_cast<int>(i)) {
            error = where + " has index " + std::to_string(index) + "; indices must run 0, 1, 2, ...";
            return false;
        }
        std::string file = e["file"].get<std::string>();
        std::string name = e.value("name", std::filesystem::path(file).stem().string());
        entries_.push_back({index, name, (dir / file).string(), {}});
    }
    return true;
}

int SceneManager::indexOf(const std::string& name) const {
    for (const auto& e : entries_)
        if (e.name == name) return e.index;
    return -1;
}

std::string SceneManager::nameOf(int index) const {
    if (index < 0 || index >= sceneCount()) return {};
    return entries_[static_cast<std::size_t>(index)].name;
}

bool SceneManager::build(World& world, int index, std::string& error) {
    if (index < 0 || index >= sceneCount()) {
        error = "scene " + std::to_string(index) + " is not in the build";
        return false;
    }
    const Entry& e = entries_[static_cast<std::size_t>(index)];
    if (!e.text.empty()) return buildSceneText(world, e.file, e.text, error);
    return buildSceneFile(world, e.file, error);
}

int SceneManager::addSceneText(const std::string& name, const std::string& text) {
    int index = sceneCount();
    entries_.push_back({index, name, name + ".json", text});
    return index;
}

}  // namespace engine
