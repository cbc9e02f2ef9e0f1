/*
 * Rebuilds a markdown page line by line: text is copied through, and the body of a marked fenced
 * block is swapped for the current contents of the file its marker names. Problems are collected
 * while the pass goes on, so one run can report several, but a marked block that never closes ends
 * it at once.
 */
#include "tools/docgen/DocExamples.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace docgen {
namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

bool readFile(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool isFence(const std::string& l) { return l.rfind("```", 0) == 0; }

}  // namespace

std::string refreshExamples(const std::string& page, const std::string& text,
                            const std::string& pageDir, std::vector<std::string>& problems) {
    static const std::regex marker(R"(^<!--\s*example:\s*(\S+)\s*-->\s*$)");
    const std::vector<std::string> lines = splitLines(text);
    std::string out;
    auto where = [&](std::size_t i) { return page + ":" + std::to_string(i + 1) + ": "; };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        std::smatch m;
        if (std::regex_match(l, m, marker)) {
            out += l + "\n";
            const std::string file = m[1];
            if (i + 1 >= lines.size() || !isFence(lines[i + 1])) {
                problems.push_back(where(i) + "the example marker for " + file +
                                   " is not followed by a ``` block");
                continue;
            }
            std::size_t end = i + 2;
            while (end < lines.size() && !isFence(lines[end])) ++end;
            if (end >= lines.size()) {
                problems.push_back(where(i + 1) + "the block of " + file + " is not closed");
                // Without a closing fence the end of the example is unknown, so the page goes back
                // as it came, without the blocks already refreshed in `out`.
                return text;
            }
            std::string content;
            if (!readFile(std::filesystem::path(pageDir) / file, content)) {
                problems.push_back(where(i) + "cannot read the example file " + file);
                // Keep the block's present lines, so an unreadable file does not empty the
                // example.
                content.clear();
                for (std::size_t k = i + 2; k < end; ++k) content += lines[k] + "\n";
            }
            // The closing fence must start its own line, or isFence() would miss it on the next
            // run.
            if (!content.empty() && content.back() != '\n') content += '\n';
            out += lines[i + 1] + "\n" + content + lines[end] + "\n";
            // The loop's `++i` then steps past the closing fence, which would otherwise be taken
            // for an opening one.
            i = end;
            continue;
        }
        if (l.rfind("```json", 0) == 0) {
            problems.push_back(where(i) +
                               "a JSON example that is not a file: put it in a file under "
                               "docs/examples/ that a test loads, and mark the block with "
                               "<!-- example: examples/... -->");
        }
        out += l + "\n";
        // Skip over an unmarked block so its lines are not read as markers.
        if (isFence(l)) {
            for (++i; i < lines.size(); ++i) {
                out += lines[i] + "\n";
                if (isFence(lines[i])) break;
            }
        }
    }
    return out;
}

}  // namespace docgen
