/*
 * Holds one JSON object of settings and answers dotted-path reads from it. Modules first declare
 * paths and sections; a load then parses into a local document, runs the declared checks over it,
 * and replaces the held values only when no problem was found, after which the sections are
 * applied. The read functions share one path walk with the checks and turn a missing or mistyped
 * value into an empty one.
 */
#include "engine/scene/Settings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/scene/ContentJson.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Walks one object per path part: for "store.packageId" the first dot is at 5, giving "store";
// then start is 6 and the end at 15 gives "packageId"; start becomes 16, past the size, and the
// walk ends. Arrays cannot be entered. The result points into `root` and holds only until that
// changes.
const json* lookup(const json& root, std::string_view path) {
    const json* at = &root;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t dot = path.find('.', start);
        if (dot == std::string_view::npos) dot = path.size();
        const std::string key(path.substr(start, dot - start));
        if (!at->is_object()) return nullptr;
        auto it = at->find(key);
        if (it == at->end()) return nullptr;
        at = &*it;
        start = dot + 1;
    }
    return at;
}

const char* kindName(Settings::Kind k) {
    switch (k) {
        case Settings::Kind::Text:
            return "a text";
        case Settings::Kind::Integer:
            return "a whole number";
        case Settings::Kind::Number:
            return "a number";
        case Settings::Kind::Bool:
            return "true or false";
        case Settings::Kind::Object:
            return "an object";
        case Settings::Kind::Array:
            return "an array";
    }
    return "?";
}

// Integer refuses 3.0, which the parser keeps as a floating-point value, while Number takes both 3
// and 3.5.
bool isKind(const json& v, Settings::Kind k) {
    switch (k) {
        case Settings::Kind::Text:
            return v.is_string();
        case Settings::Kind::Integer:
            return v.is_number_integer();
        case Settings::Kind::Number:
            return v.is_number();
        case Settings::Kind::Bool:
            return v.is_boolean();
        case Settings::Kind::Object:
            return v.is_object();
        case Settings::Kind::Array:
            return v.is_array();
    }
    return false;
}

// A value as the file wrote it, cut short for a message.
std::string shown(const json& v) { return describeJson(v); }

}  // namespace

Settings& Settings::instance() {
    static Settings s;
    return s;
}

// The header only forward-declares json, so values_ is a pointer, and the constructor and
// destructor stand here where the type is complete.
Settings::Settings() : values_(std::make_unique<json>(json::object())) {}
Settings::~Settings() = default;

void Settings::declare(std::string path, Kind kind, bool required) {
    auto it = std::find_if(declared_.begin(), declared_.end(),
                           [&](const Declaration& d) { return d.path == path; });
    if (it != declared_.end()) {
        it->kind = kind;
        it->required = required;
        return;
    }
    declared_.push_back({std::move(path), kind, required});
}

void Settings::declareSection(std::string path, SectionCheck check, SectionApply apply) {
    auto it = std::find_if(sections_.begin(), sections_.end(),
                           [&](const Section& s) { return s.path == path; });
    if (it == sections_.end()) it = sections_.insert(sections_.end(), Section{std::move(path), {}, {}});
    it->check = std::move(check);
    it->apply = std::move(apply);
    // Applied at once with what is held now, null before a load, so a module need not wait for its
    // section or its defaults. `path` may have been moved from, hence it->path.
    it->apply(find(it->path));
}

bool Settings::load(const std::string& file, std::string& error) {
    std::error_code ec;
    // The error_code form does not throw; when the lookup itself fails, the file counts as
    // missing.
    if (!std::filesystem::exists(file, ec)) {
        clear();
        return true;
    }
    std::ifstream in(file);
    if (!in) {
        error = file + ": error: cannot open the settings";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return loadText(file, text.str(), error);
}

bool Settings::loadText(const std::string& file, const std::string& text, std::string& error) {
    json doc;
    if (!parseJsonText(file, text, doc, error)) return false;
    if (!doc.is_object()) {
        error = file + ": error: the settings must be one JSON object";
        return false;
    }
    std::vector<std::string> problems;
    auto format = doc.find("format");
    long long formatNumber = 0;
    std::string why;
    // `why` is dropped here: a missing, unreadable or different format gives the same line.
    if (format == doc.end() || !readWhole(*format, formatNumber, why) || formatNumber != 1)
        problems.push_back(file + ": error: needs \"format\": 1");
    for (const Declaration& d : declared_) {
        const json* v = lookup(doc, d.path);
        if (!v) {
            if (d.required) problems.push_back(file + ": error: missing \"" + d.path + "\"");
            continue;
        }
        if (!isKind(*v, d.kind)) {
            problems.push_back(file + ": error: \"" + d.path + "\" must be " + kindName(d.kind) +
                               ", got " + shown(*v));
            continue;
        }
        // Numbers as the content checks them everywhere: finite, of a sane
        // size, and integers that fit the reader's 64 bits.
        long long whole = 0;
        double x = 0;
        if ((d.kind == Settings::Kind::Integer && !readWhole(*v, whole, why)) ||
            (d.kind == Settings::Kind::Number && !readNumber(*v, x, why)))
            problems.push_back(file + ": error: \"" + d.path + "\" " + why);
    }
    // Sections are checked even after other problems, so one load reports them together. A check
    // or apply must not declare a new section, as that could move the vector being looped over.
    for (const Section& s : sections_) s.check(lookup(doc, s.path), file, problems);
    if (!problems.empty()) {
        error.clear();
        for (const std::string& p : problems) error += p + "\n";
        error += file + ": " + std::to_string(problems.size()) +
                 (problems.size() == 1 ? " error" : " errors") + ", settings not read";
        return false;
    }
    *values_ = std::move(doc);
    file_ = file;
    // The sections are looked up again in *values_, since doc has been moved from. Pointers that
    // find() gave before this load no longer hold.
    for (const Section& s : sections_) s.apply(lookup(*values_, s.path));
    return true;
}

void Settings::clear() {
    *values_ = json::object();
    file_.clear();
    for (const Section& s : sections_) s.apply(nullptr);
}

const nlohmann::json* Settings::find(std::string_view path) const { return lookup(*values_, path); }

// The type is tested first because get<std::string>() throws on another type.
std::string Settings::text(std::string_view path) const {
    const json* v = find(path);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

long long Settings::integer(std::string_view path) const {
    const json* v = find(path);
    return v && v->is_number_integer() ? v->get<long long>() : 0;
}

// A value written as 3 reads 3.0 here, while 3.5 read through integer() gives 0.
double Settings::number(std::string_view path) const {
    const json* v = find(path);
    return v && v->is_number() ? v->get<double>() : 0.0;
}

bool Settings::flag(std::string_view path) const {
    const json* v = find(path);
    return v && v->is_boolean() && v->get<bool>();
}

}  // namespace engine
