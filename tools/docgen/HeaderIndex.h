#pragma once
#include <map>
#include <string>
#include <vector>

// The classes and structs declared in a tree of C++ headers, with the
// comments the reference takes its meanings from: the comment block right
// above a class, and the comment at the end of each member's line.
//
// It is a reader for this project's headers, not a C++ parser: one member
// per declaration, braces balanced, no macros that open scopes.
namespace docgen {

struct Member {
    std::string name;
    std::string type;     // the declaration's text before the name
    std::string comment;  // the comment after the `;`, with its continuation lines
    int line = 0;
};

struct ClassDecl {
    std::string name;
    std::string outer;  // the enclosing class for a nested one, else ""
    std::string file;   // relative to the scanned root
    int line = 0;
    std::vector<std::string> bases;  // without namespaces or access words
    std::string comment;             // the block above the class, lines joined
    std::vector<Member> members;

    const Member* member(const std::string& n) const;
};

class HeaderIndex {
public:
    // Reads every .h under root/<dir> for each dir (e.g. "engine", "game").
    void scan(const std::string& root, const std::vector<std::string>& dirs);
    // Reads one header's text; `file` is how messages name it.
    void addText(const std::string& file, const std::string& text);

    // Every class of that simple name.
    std::vector<const ClassDecl*> find(const std::string& name) const;
    // The class a component type is declared as: the one of that name that
    // has a base, when the name is used more than once.
    const ClassDecl* component(const std::string& name) const;
    // A record type named by a member of `owner`: nested in `owner` (or one
    // of its bases) first, then the only class of that name.
    const ClassDecl* record(const std::string& name, const ClassDecl& owner) const;
    // The member in the class or, failing that, in its bases; `where` is set
    // to the class that declares it.
    const Member* findMember(const ClassDecl& c, const std::string& name,
                             const ClassDecl** where = nullptr) const;

private:
    std::multimap<std::string, ClassDecl> classes_;
};

// The first sentence of a comment: up to a full stop followed by a capital
// letter, a quote or a backtick, or the end of its first paragraph.
std::string firstSentence(const std::string& comment);

}  // namespace docgen
