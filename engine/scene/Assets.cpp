/*
 * Turns a kind and a content path into a loaded object. load() looks in the kind's cache first,
 * then has resolve() find a file under the roots, and passes that file to the kind's loader. Kinds
 * and roots must be registered before the first load that needs them. The cache shares ownership
 * with the callers, so clearing it leaves objects still in use alive.
 */
#include "engine/scene/Assets.h"

#include <sys/stat.h>

namespace engine {

Assets& Assets::instance() {
    static Assets a;
    return a;
}

void Assets::addRoot(const std::string& dir) {
    for (auto& r : roots_)
        if (r == dir) return;
    // Order matters: resolve() searches the roots in the order they were added.
    roots_.push_back(dir);
}

void Assets::clearRoots() { roots_.clear(); }

void Assets::registerKind(const std::string& kind, std::vector<std::string> extensions,
                          Loader loader) {
    Kind& k = kinds_[kind];
    k.extensions = std::move(extensions);
    k.loader = std::move(loader);
    // What the previous loader made must not be served for the new one.
    k.cache.clear();
}

bool Assets::hasKind(const std::string& kind) const { return kinds_.count(kind) != 0; }

std::string Assets::resolve(const std::string& kind, const std::string& path) const {
    // Paths from content stay inside the content roots.
    if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') return {};
    // An unknown kind has no extensions, so just the path as written is tried.
    auto it = kinds_.find(kind);
    static const std::vector<std::string> none;
    const std::vector<std::string>& exts = it != kinds_.end() ? it->second.extensions : none;
    // A level names a few hundred files; joined as plain text and looked at
    // with one stat each, the search costs under a tenth of what path objects did.
    std::string p;
    auto isFile = [&](const std::string& root, const std::string& ext) {
        p = root;
        if (!p.empty() && p.back() != '/') p += '/';
        p += path;
        p += ext;
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    for (const auto& root : roots_) {
        // The bare path wins over the extensions, and an earlier root wins over a later one
        // whatever the extension.
        if (isFile(root, "")) return p;
        for (const auto& ext : exts)
            if (isFile(root, ext)) return p;
    }
    return {};
}

std::shared_ptr<void> Assets::load(const std::string& kind, const std::string& path,
                                   std::string& error) {
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) {
        error = "no loader for " + kind + " assets (\"" + path + "\")";
        return nullptr;
    }
    // This reference survives a loader that registers further kinds, since unordered_map does not
    // move its elements.
    Kind& k = it->second;
    if (auto c = k.cache.find(path); c != k.cache.end()) return c->second;
    // "atlas#sprite": the file is the part before '#'; the loader gets the
    // rest back to pick the sub-asset.
    std::string base = path, fragment;
    // "atlas#sprite" gives base "atlas" and fragment "#sprite"; the '#' stays with the fragment.
    if (auto hash = path.find('#'); hash != std::string::npos) {
        base = path.substr(0, hash);
        fragment = path.substr(hash);
    }
    std::string file = resolve(kind, base);
    if (file.empty()) {
        error = "missing " + kind + " \"" + path + "\" (looked in";
        for (auto& r : roots_) error += " " + r;
        error += ")";
        return nullptr;
    }
    std::string why;
    std::shared_ptr<void> data = k.loader(file + fragment, why);
    if (!data) {
        error = kind + " \"" + path + "\" (" + file + "): " + (why.empty() ? "cannot be loaded" : why);
        return nullptr;
    }
    // Stored under the full path, so two sprites of one atlas are separate entries. Failures are
    // not stored, so the next call tries again.
    k.cache[path] = data;
    return data;
}

void Assets::clearCache() {
    for (auto& [name, k] : kinds_) k.cache.clear();
}

void Assets::clearCache(const std::string& kind) {
    if (auto it = kinds_.find(kind); it != kinds_.end()) it->second.cache.clear();
}

}  // namespace engine
