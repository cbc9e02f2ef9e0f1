#pragma once
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {

// The build's scene list, read from content/scenes/manifest.json:
//     { "format": 1, "scenes": [ { "index": 0, "name": "Intro", "file": "intro.json" }, ... ] }
// Indices run 0..N-1 without gaps; files are relative to the manifest.
class SceneManager : public SceneSource {
public:
    struct Entry {
        int index;
        std::string name;
        std::string file;  // full path
        std::string text;  // the scene itself, for scenes added as text
    };

    // Returns false with a message naming the manifest and the entry.
    bool loadManifest(const std::string& manifestFile, std::string& error);
    const std::vector<Entry>& entries() const { return entries_; }
    // Appends a scene kept as text (tests); returns its index.
    int addSceneText(const std::string& name, const std::string& text);

    int sceneCount() const override { return static_cast<int>(entries_.size()); }
    int indexOf(const std::string& name) const override;
    std::string nameOf(int index) const override;
    bool build(World& world, int index, std::string& error) override;
    // Loads the templates and sounds scene `index` names ahead of its build
    // (see loadTemplatesNamedBy); a scene kept as text or out of range is left.
    void prepare(int index) const;

private:
    std::vector<Entry> entries_;
};

}  // namespace engine
