/*
 * Reads C++ headers as plain text and records the classes it recognises, with their bases, data
 * members and comments, for lookup by name. scan() collects the files and hands each one's text to
 * addText(), which runs a Parser over it. The Parser gathers the current statement in `head_` and
 * keeps a stack of open braces; at a brace or semicolon it decides whether that text was a class,
 * a member or something to drop. Names are stored without their namespace, so several classes can
 * share one, and component() and record() hold the rules for choosing between them.
 */
#include "tools/docgen/HeaderIndex.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace docgen {
namespace {

namespace fs = std::filesystem;

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Collapses runs of whitespace to one space.
std::string squeeze(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // The space is only noted here and written before the next visible character, so
            // whitespace at either end disappears.
            space = !out.empty();
        } else {
            if (space) out += ' ';
            out += c;
            space = false;
        }
    }
    return out;
}

// "engine::Component" -> "Component"; "Foo<Bar>" stays whole.
// "engine::Core<Calendar>" is "Core": a base that is a template is found
// by the template's name.
std::string simpleName(std::string s) {
    s = trim(s);
    const std::size_t angle = s.find('<');
    // Look for `::` no further right than the `<`, so that a qualified argument is not taken for
    // the name's own scope: `Core<game::Day>` gives `Core`. Without a `<`, `angle` is npos and the
    // whole string is searched.
    const std::size_t colons = s.rfind("::", angle);
    if (angle != std::string::npos) s = trim(s.substr(0, angle));
    if (colons != std::string::npos) s = s.substr(colons + 2);
    return s;
}

// A `//` comment on a line: its text (after the slashes and one space) and
// the column the slashes start at.
struct LineComment {
    std::string text;
    // npos means the line has no `//` comment; block comments are not stored.
    std::size_t column = std::string::npos;
    bool alone = false;  // nothing but the comment on the line
};

// One open brace. Other stands for whatever open() does not take for a namespace or a class.
struct Scope {
    enum Kind { Namespace, Class, Other } kind;
    std::string className;  // for Class
};

class Parser {
public:
    Parser(const std::string& file, const std::string& text,
           std::multimap<std::string, ClassDecl>& out)
        : file_(file), out_(out) {
        std::istringstream in(text);
        std::string l;
        while (std::getline(in, l)) lines_.push_back(l);
        // One entry per line at the same index, so the comment lookups can walk up or down from a
        // line number.
        comments_.resize(lines_.size());
    }

    void run() {
        bool inBlock = false;  // inside /* ... */
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::string& l = lines_[i];
            const int lineNo = static_cast<int>(i) + 1;
            if (!inBlock && trim(l).rfind('#', 0) == 0) continue;  // preprocessor
            for (std::size_t k = 0; k < l.size(); ++k) {
                const char c = l[k];
                if (inBlock) {
                    if (c == '*' && k + 1 < l.size() && l[k + 1] == '/') {
                        inBlock = false;
                        ++k;
                    }
                    continue;
                }
                if (c == '/' && k + 1 < l.size() && l[k + 1] == '/') {
                    LineComment& lc = comments_[i];
                    lc.column = k;
                    std::string t = l.substr(k + 2);
                    if (!t.empty() && t[0] == ' ') t.erase(0, 1);
                    lc.text = trim(t);
                    lc.alone = trim(l.substr(0, k)).empty();
                    break;
                }
                if (c == '/' && k + 1 < l.size() && l[k + 1] == '*') {
                    inBlock = true;
                    ++k;
                    continue;
                }
                if (c == '"' || c == '\'') {
                    // Skip the literal; its braces and semicolons do not count.
                    const std::size_t start = k;
                    for (++k; k < l.size() && l[k] != c; ++k)
                        if (l[k] == '\\') ++k;
                    // The literal stays part of the statement: open() compares the head with
                    // `extern "C"`, quotes included.
                    appendHead(l.substr(start, k - start + 1), lineNo);
                    continue;
                }
                if (c == '{') {
                    open(lineNo);
                } else if (c == '}') {
                    close();
                } else if (c == ';') {
                    endStatement(lineNo, k);
                } else {
                    appendHead(std::string(1, c), lineNo);
                }
            }
            // A line break counts as a space, so a declaration split over two lines does not run
            // its words together.
            appendHead(" ", lineNo);
        }
        for (const auto& p : pending_)
            p.cls->members[p.index].comment = commentAfter(p.line, p.column);
    }

private:
    void appendHead(const std::string& s, int line) {
        // Whitespace cannot start a statement, so `headLine_` is the line of its first visible
        // character, from which commentAbove() looks upwards.
        if (head_.empty() && trim(s).empty()) return;
        if (head_.empty()) headLine_ = line;
        head_ += s;
    }

    // The head with access labels taken out ("public: int x" -> "int x").
    std::string cleanHead() const {
        // The `(?!:)` spares a globally qualified base: in `class A : public ::B` the colon after
        // `public` does not end an access label.
        static const std::regex access(R"(\b(public|private|protected)\s*:(?!:))");
        return trim(std::regex_replace(head_, access, " "));
    }

    bool atClassLevel() const { return !scopes_.empty() && scopes_.back().kind == Scope::Class; }

    void open(int) {
        const std::string h = cleanHead();
        // Group 2 is the name and group 3 the base list, if there is one. The whole head must
        // match, so `enum class Mode` becomes an Other scope, and so does a class inside a
        // function, whose head begins with the function's text.
        static const std::regex cls(
            R"(^(?:template\s*<[^>]*>\s*)?(class|struct)\s+(\w+)\s*(?:final\s*)?(?::\s*(.*))?$)");
        std::smatch m;
        if (h.find("namespace") == 0 || h == "extern \"C\"") {
            scopes_.push_back({Scope::Namespace, ""});
            head_.clear();
            return;
        }
        if (std::regex_match(h, m, cls)) {
            ClassDecl d;
            d.name = m[2];
            d.file = file_;
            d.line = headLine_;
            // The innermost enclosing class wins: for `A::B::C`, `outer` is `B`.
            for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it)
                if (it->kind == Scope::Class) {
                    d.outer = it->className;
                    break;
                }
            if (m[3].matched) {
                std::stringstream bases(m[3].str());
                std::string b;
                while (std::getline(bases, b, ',')) {
                    static const std::regex access(R"(\b(public|private|protected|virtual)\b)");
                    b = trim(std::regex_replace(b, access, ""));
                    if (!b.empty()) d.bases.push_back(simpleName(b));
                }
            }
            d.comment = commentAbove(headLine_);
            // A multimap keeps every class of the same name, and its entries do not move when
            // others are added, so the pointers in `open_` and `pending_` hold until run() ends.
            auto it = out_.emplace(d.name, std::move(d));
            open_.push_back(&it->second);
            scopes_.push_back({Scope::Class, it->first});
            head_.clear();
            return;
        }
        // A function body, an enum, or a brace initialiser: its text is kept
        // in the head so a member's `x{1, 2};` still reads as one statement.
        scopes_.push_back({Scope::Other, ""});
        ++otherDepth_;
        // Set for the outermost brace only, so close() can judge a statement by the text before
        // its body, whatever braces are nested inside.
        if (otherDepth_ == 1) bodyStart_ = head_.size();
        head_ += '{';
    }

    void close() {
        if (scopes_.empty()) return;
        const Scope s = scopes_.back();
        scopes_.pop_back();
        if (s.kind == Scope::Other) {
            --otherDepth_;
            head_ += '}';
            if (otherDepth_ == 0 && atClassLevel()) {
                // A function defined in the class ends at its brace.
                const std::string before = head_.substr(0, bodyStart_);
                // Only a `(` before the `=` marks a function. `int f(int a) {...}` is dropped at
                // its brace, while `int n = g(P{1});` keeps its head and waits for the semicolon.
                const std::size_t eq = before.find('=');
                if (before.substr(0, eq).find('(') != std::string::npos) head_.clear();
            } else if (otherDepth_ == 0 && !atClassLevel()) {
                const std::string before = head_.substr(0, bodyStart_);
                if (before.find('(') != std::string::npos) head_.clear();
            }
            return;
        }
        if (s.kind == Scope::Class && !open_.empty()) open_.pop_back();
        head_.clear();  // "};" follows
    }

    void endStatement(int line, std::size_t column) {
        // A semicolon inside a body or initialiser does not end the outer statement, so it is kept
        // as text.
        if (otherDepth_ > 0) {
            head_ += ';';
            return;
        }
        const std::string h = cleanHead();
        const int startLine = headLine_;
        // Cleared before the checks below, so a statement that is not a member leaves nothing in
        // front of the next one.
        head_.clear();
        if (!atClassLevel() || open_.empty() || h.empty()) return;
        addMember(h, startLine, line, column);
    }

    void addMember(const std::string& statement, int, int line, std::size_t column) {
        static const std::regex skip(
            R"(^(using|friend|typedef|enum|static_assert|template|class|struct|operator)\b)");
        if (std::regex_search(statement, skip)) return;
        // Declarators split at the commas outside brackets: `float a = 0, b = 0`.
        std::vector<std::string> parts;
        // In `std::map<int, float> a, b` the first comma is at depth 1 and the second at depth 0,
        // so the parts are `std::map<int, float> a` and ` b`.
        int depth = 0;
        std::string cur;
        for (char c : statement) {
            if (c == '<' || c == '(' || c == '{' || c == '[') ++depth;
            if (c == '>' || c == ')' || c == '}' || c == ']') --depth;
            if (c == ',' && depth == 0) {
                parts.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        parts.push_back(cur);
        // Each part's declarator: before an `=` or a brace initialiser.
        auto declarator = [](const std::string& p) {
            std::size_t cut = p.size();
            for (std::size_t k = 0; k < p.size(); ++k)
                if (p[k] == '=' || p[k] == '{') {
                    cut = k;
                    break;
                }
            return trim(p.substr(0, cut));
        };
        const std::string first = declarator(parts[0]);
        // The initialiser is already cut off, so the parentheses in `int n = g(1)` do not count.
        if (first.find('(') != std::string::npos) return;  // a function
        // Type, name, then an optional array bound: `const float v[3]` gives the name `v` and,
        // once the qualifiers are out, the type `float`. The `\b` keeps a lone word from being
        // split into a type and a name.
        static const std::regex nameAtEnd(R"(^(.*?[\w>*&\s])\s*\b(\w+)\s*(?:\[[^\]]*\])?$)");
        std::smatch m;
        if (!std::regex_match(first, m, nameAtEnd)) return;
        static const std::regex qualifiers(R"(\b(static|constexpr|inline|mutable|const)\b)");
        const std::string type = trim(squeeze(std::regex_replace(squeeze(m[1]), qualifiers, "")));
        std::vector<std::string> names{m[2]};
        for (std::size_t k = 1; k < parts.size(); ++k) {
            const std::string d = declarator(parts[k]);
            // Later names are given the first one's type, so only plain names are accepted; `*p`
            // or `v[2]` after a comma is left out.
            static const std::regex bare(R"(^\w+$)");
            if (std::regex_match(d, bare)) names.push_back(d);
        }
        for (const auto& n : names) {
            Member mem;
            mem.name = n;
            mem.type = type;
            mem.line = line;
            open_.back()->members.push_back(std::move(mem));
            // The comment after the `;` has not been read yet: fill it in
            // once the whole file has been.
            pending_.push_back({open_.back(), open_.back()->members.size() - 1, line, column});
        }
    }

    // The comment that starts after `column` on `line` (1-based), with the
    // comment-only lines under it that start at the same column.
    std::string commentAfter(int line, std::size_t column) const {
        const std::size_t i = static_cast<std::size_t>(line - 1);
        const LineComment& lc = comments_[i];
        if (lc.column == std::string::npos || lc.column < column) return {};
        std::string text = lc.text;
        for (std::size_t j = i + 1; j < comments_.size(); ++j) {
            const LineComment& next = comments_[j];
            // Without the column check, a comment line above the next declaration would be joined
            // to this member's text.
            if (!next.alone || next.column != lc.column) break;
            text += " " + next.text;
        }
        return squeeze(text);
    }

    // The block of comment-only lines ending right above `line`; paragraphs
    // (split by an empty comment line) are separated by "\n\n".
    std::string commentAbove(int line) const {
        std::vector<std::string> block;
        for (int j = line - 2; j >= 0; --j) {
            const LineComment& lc = comments_[static_cast<std::size_t>(j)];
            if (!lc.alone) break;
            block.insert(block.begin(), lc.text);
        }
        std::string out;
        bool paragraph = false;
        for (const auto& b : block) {
            if (b.empty()) {
                // Empty comment lines before the first text add no break, and several in a row add
                // just one. firstSentence() looks for this break.
                paragraph = !out.empty();
                continue;
            }
            if (!out.empty()) out += paragraph ? "\n\n" : " ";
            paragraph = false;
            out += b;
        }
        return out;
    }

    std::string file_;
    std::multimap<std::string, ClassDecl>& out_;
    std::vector<std::string> lines_;
    std::vector<LineComment> comments_;
    std::vector<Scope> scopes_;
    // The classes whose braces are still open, innermost last; a new member goes to the last one.
    std::vector<ClassDecl*> open_;
    // Keeps the class and an index instead of a pointer to the member, because `members` may move
    // its contents as it grows.
    struct Pending {
        ClassDecl* cls;
        std::size_t index;
        int line;
        std::size_t column;
    };
    std::vector<Pending> pending_;
    std::string head_;
    int headLine_ = 0;
    int otherDepth_ = 0;
    std::size_t bodyStart_ = 0;
};

}  // namespace

const Member* ClassDecl::member(const std::string& n) const {
    for (const auto& m : members)
        if (m.name == n) return &m;
    return nullptr;
}

void HeaderIndex::scan(const std::string& root, const std::vector<std::string>& dirs) {
    for (const auto& d : dirs) {
        const fs::path dir = fs::path(root) / d;
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> files;
        for (const auto& f : fs::recursive_directory_iterator(dir))
            if (f.is_regular_file() && f.path().extension() == ".h") files.push_back(f.path());
        // Directory iteration has no set order. Sorting lets find() return classes of one name in
        // the same order on each run.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::ifstream in(f);
            std::stringstream s;
            s << in.rdbuf();
            addText(fs::relative(f, root).generic_string(), s.str());
        }
    }
}

// Classes are added to those already there. Passing the same text twice records its classes twice,
// which can make component() find a name ambiguous.
void HeaderIndex::addText(const std::string& file, const std::string& text) {
    Parser(file, text, classes_).run();
}

std::vector<const ClassDecl*> HeaderIndex::find(const std::string& name) const {
    std::vector<const ClassDecl*> out;
    auto [b, e] = classes_.equal_range(name);
    for (auto it = b; it != e; ++it) out.push_back(&it->second);
    return out;
}

// A name found once is accepted as it is, even if nested or without bases. Among several, only a
// class that has a base and is not nested qualifies; null means that none or more than one did.
const ClassDecl* HeaderIndex::component(const std::string& name) const {
    const auto all = find(name);
    if (all.size() == 1) return all[0];
    const ClassDecl* found = nullptr;
    for (const ClassDecl* c : all) {
        if (c->bases.empty() || !c->outer.empty()) continue;
        if (found) return nullptr;  // ambiguous
        found = c;
    }
    return found;
}

// Looks for a class nested in the owner first, then does the same through the owner's bases, so a
// record inherited from a base is found. The last resort is a class of that name anywhere,
// provided it is the only one.
const ClassDecl* HeaderIndex::record(const std::string& name, const ClassDecl& owner) const {
    const auto all = find(name);
    for (const ClassDecl* c : all)
        if (c->outer == owner.name) return c;
    for (const auto& b : owner.bases)
        if (const ClassDecl* base = component(b))
            if (const ClassDecl* r = record(name, *base)) return r;
    return all.size() == 1 ? all[0] : nullptr;
}

// The class's own members come before those of its bases, which are searched depth first in
// declaration order. `where` may be null; it receives the class that declares the member and is
// left as it was if nothing is found.
const Member* HeaderIndex::findMember(const ClassDecl& c, const std::string& name,
                                      const ClassDecl** where) const {
    if (const Member* m = c.member(name)) {
        if (where) *where = &c;
        return m;
    }
    for (const auto& b : c.bases) {
        const ClassDecl* base = component(b);
        // Bases are stored by simple name, so `class Timer : public engine::Timer` can resolve to
        // itself; going on would recurse without end.
        if (!base || base == &c) continue;
        if (const Member* m = findMember(*base, name, where)) return m;
    }
    return nullptr;
}

// A full stop ends the sentence only if a space and then a capital, a backtick or a double quote
// follow. `Spins, e.g. the moon. Used in space.` gives `Spins, e.g. the moon.`, as the `t` after
// `e.g.` is lower case. Without such a stop, the whole first paragraph is returned.
std::string firstSentence(const std::string& comment) {
    std::string p = comment.substr(0, comment.find("\n\n"));
    for (std::size_t k = 0; k + 2 < p.size(); ++k) {
        if (p[k] != '.' || p[k + 1] != ' ') continue;
        const char n = p[k + 2];
        if (std::isupper(static_cast<unsigned char>(n)) || n == '`' || n == '"')
            return p.substr(0, k + 1);
    }
    return p;
}

}  // namespace docgen
