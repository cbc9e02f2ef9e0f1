// moonwake-docgen [--source DIR] [--check]: remakes docs/components.md from
// the component registry and the header comments, and copies each example
// file into the docs pages' marked blocks. With --check it changes nothing
// and fails when a page differs from what it would write.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Game.h"
#include "game/registerGame.h"
#include "tools/docgen/ComponentReference.h"
#include "tools/docgen/DocExamples.h"
#include "tools/docgen/HeaderIndex.h"

#ifndef MOONWAKE_SOURCE_DIR
// Used when the build sets no path: the tool then expects to run from the source root, unless
// --source says otherwise.
#define MOONWAKE_SOURCE_DIR "."
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kRemake =
    "remake the docs with `cmake --build --preset dev --target docs` (or "
    "`build-dev/moonwake-docgen`) and commit the result";

// Binary mode keeps the line ends as they are on disk, so the later comparison with the generated
// text is byte for byte. A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string source = MOONWAKE_SOURCE_DIR;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A --source with no value after it fails this test and falls through to the usage message
        // and exit status 2.
        if (a == "--source" && i + 1 < argc) {
            source = argv[++i];
        } else if (a == "--check") {
            check = true;
        } else {
            std::cerr << "usage: moonwake-docgen [--source DIR] [--check]\n";
            return 2;
        }
    }

    engine::GameOptions options;
    options.memoryStore = true;
    options.quiet = true;
    // Content, headers and docs are all found under `source`, so --source moves the three
    // together.
    options.contentDir = (fs::path(source) / "content").string();
    engine::Game::setRegistration(registerGame);
    engine::Game game(options);
    std::string error;
    if (!game.init(error)) {
        std::cerr << error << "\n";
        return 1;
    }

    // Shared by the header descriptions and the example pages, so one run reports what both of
    // them found before it stops.
    std::vector<std::string> problems;
    docgen::HeaderIndex headers;
    headers.scan(source, {"engine", "game"});
    const auto components = docgen::describeComponents(headers, problems);

    // Every page of docs/, and what it should hold.
    std::vector<std::pair<fs::path, std::string>> pages;
    const fs::path docs = fs::path(source) / "docs";
    pages.emplace_back(docs / "components.md",
                       docgen::componentsMarkdown(components, docgen::currentLayers()));
    std::vector<fs::path> markdown;
    for (const auto& f : fs::directory_iterator(docs))
        if (f.path().extension() == ".md" && f.path().filename() != "components.md")
            markdown.push_back(f.path());
    // directory_iterator gives no fixed order; sorting makes the messages come out in the same
    // order on every run.
    std::sort(markdown.begin(), markdown.end());
    for (const auto& p : markdown) {
        const std::string name = "docs/" + p.filename().string();
        pages.emplace_back(p, docgen::refreshExamples(name, readFile(p), docs.string(), problems));
    }

    // A base class's field shows under each component that has it; say it once.
    std::vector<std::string> unique;
    // A linear search keeps the order in which problems were first met: a, b, a becomes a, b.
    for (const auto& p : problems)
        if (std::find(unique.begin(), unique.end(), p) == unique.end()) unique.push_back(p);
    problems = unique;
    for (const auto& p : problems) std::cerr << p << "\n";
    // This comes before the loop over the pages, so a problem found above stops the run with no
    // page compared or rewritten.
    if (!problems.empty()) {
        std::cerr << "moonwake-docgen: " << problems.size() << " problems, docs not "
                  << (check ? "checked" : "written") << "\n";
        return 1;
    }

    int stale = 0;
    for (const auto& [path, text] : pages) {
        // The exists() test tells a missing page from an empty one, since readFile() gives "" for
        // both. A page that already matches is not rewritten.
        const bool same = fs::exists(path) && readFile(path) == text;
        if (same) continue;
        const std::string name = "docs/" + path.filename().string();
        if (check) {
            std::cerr << name << " is out of date: " << kRemake << "\n";
            ++stale;
        } else {
            std::ofstream(path, std::ios::binary) << text;
            std::cout << "wrote " << name << "\n";
        }
    }
    return stale ? 1 : 0;
}
