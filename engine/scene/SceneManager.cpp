/*
 * Keeps the game's numbered list of scenes and hands each build to the scene reader, which gets
 * either a path or text held in memory. A scene's index is also its position in the list: loading
 * refuses a gap, and scenes added as text take the next number, so lookups by index need only a
 * range check.
 */
#include "engine/scene/SceneManager.h"

#include <filesystem>
#include <climits>

#include <nlohmann/json.hpp>

#include "engine/scene/ContentJson.h"
#include "engine/scene/SceneFile.h"

namespace engine {

bool SceneManager::loadManifest(const std::string& manifestFile, std::string& error) {
    using json = nlohmann::json;
    // Cleared before anything can fail, so a failed load leaves no scenes, neither old ones nor
    // those added as text.
    entries_.clear();
    std::string text;
    json doc;
    if (!readTextFile(manifestFile, text, error)) {
        error = manifestFile + ": error: cannot open the scene list";
        return false;
    }
    if (!parseJsonText(manifestFile, text, doc, error)) return false;
    ContentErrors errors(manifestFile);
    JsonFields top(doc, "the scene list", errors);
    top.refuseUnknown({"format", "scenes"});
    const json* list = top.array("scenes", Need::required);
    auto dir = std::filesystem::path(manifestFile).parent_path();
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        JsonFields e((*list)[i], "scene entry " + std::to_string(i), errors);
        if (!e.isObject()) continue;
        e.refuseUnknown({"index", "name", "file"});
        int index = -1;
        std::string file, name;
        bool ok = e.whole("index", index, 0, INT_MAX, Need::required);
        // The read stands before `&& ok` so that it runs even after an earlier field failed, and
        // one load reports the entry's problems together.
        ok = e.text("file", file, Need::required) && ok;
        if (ok && file.empty()) {
            e.fail("file", "is empty");
            ok = false;
        }
        // The file's stem goes in first, "intro" for "intro.json", and the entry's own name is
        // read over it.
        if (ok) name = std::filesystem::path(file).stem().string();
        ok = e.text("name", name) && ok;
        if (!ok) continue;
        // Compared with the place in the array, not with entries_.size(), so an entry skipped
        // above does not make the good ones after it fail.
        if (index != static_cast<int>(i)) {
            e.fail("index", "is " + std::to_string(index) + "; indices must run 0, 1, 2, ...");
            continue;
        }
        entries_.push_back({index, name, (dir / file).string(), {}});
    }
    if (!errors.empty()) {
        entries_.clear();
        error = errors.report("scene list not loaded");
        return false;
    }
    return true;
}

// When two scenes share a name the lower index wins; -1 means no match.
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
    // For a scene held as text, `file` is only the label used in messages.
    if (!e.text.empty()) return buildSceneText(world, e.file, e.text, error);
    return buildSceneFile(world, e.file, error);
}

void SceneManager::prepare(int index) const {
    if (index < 0 || index >= sceneCount()) return;
    const Entry& e = entries_[static_cast<std::size_t>(index)];
    if (e.text.empty()) loadTemplatesNamedBy(e.file);
}

int SceneManager::addSceneText(const std::string& name, const std::string& text) {
    int index = sceneCount();
    entries_.push_back({index, name, name + ".json", text});
    return index;
}

}  // namespace engine
