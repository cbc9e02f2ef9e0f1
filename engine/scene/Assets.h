#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Finds and loads the files that scenes name. A path such as
// "planets/lava" is looked up under each content root in turn (the source
// tree's content/ and the build's generated art), trying the extensions the
// asset kind's loader lists. Loaded assets are cached per kind and path.
class Assets {
public:
    // Loads an asset from a resolved file path. Returns null and fills
    // `error` when the file cannot be used.
    using Loader = std::function<std::shared_ptr<void>(const std::string& file, std::string& error)>;

    static Assets& instance();

    void addRoot(const std::string& dir);
    void clearRoots();
    const std::vector<std::string>& roots() const { return roots_; }

    // `extensions` like {".png", ".svg"}; an empty list means "the path as written".
    void registerKind(const std::string& kind, std::vector<std::string> extensions, Loader loader);
    bool hasKind(const std::string& kind) const;

    // The file a path names, or "" when no root has it.
    std::string resolve(const std::string& kind, const std::string& path) const;
    // Cached load; null with `error` naming the path and what went wrong.
    std::shared_ptr<void> load(const std::string& kind, const std::string& path, std::string& error);
    void clearCache();
    // Forgets the loaded assets of one kind only.
    void clearCache(const std::string& kind);

private:
    struct Kind {
        std::vector<std::string> extensions;
        Loader loader;
        std::unordered_map<std::string, std::shared_ptr<void>> cache;
    };
    std::vector<std::string> roots_;
    std::unordered_map<std::string, Kind> kinds_;
};

}  // namespace engine
