#pragma once
#include <climits>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Checked reading of the JSON files the game ships (scenes, the scene list,
// templates, animations). Every value is read through these functions, so a
// value of the wrong type, out of range or not finite becomes a content error
// naming the file, the object and the field, never an exception or a number
// that breaks physics or drawing later.
namespace engine {

// Arrays and objects nested deeper than this refuse the file. The shipped
// files stay below a dozen levels; every walk over a parsed value (messages,
// copies, the dump) recurses, so a hostile file must not get that far.
inline constexpr int kMaxJsonDepth = 64;

// The largest magnitude a content number may have unless its reader allows
// less: far beyond any level's size, far below where float arithmetic in
// physics and drawing stops being exact enough to work.
inline constexpr double kMaxContentNumber = 1e6;

// The range a number must lie in (both ends allowed).
struct NumberRange {
    double min = -kMaxContentNumber;
    double max = kMaxContentNumber;
};
inline constexpr NumberRange anyNumber{};
inline constexpr NumberRange notNegative{0.0, kMaxContentNumber};
inline constexpr NumberRange unitRange{0.0, 1.0};
// An object's scale, from the file or from an animation: a thousand times
// its drawn size is far more than any effect needs, and keeps colliders
// built from it well inside what physics handles.
inline constexpr NumberRange scaleRange{-1000.0, 1000.0};

// Reads a whole file; a directory, a missing or an unreadable file is an
// error ("file: error: cannot open the file").
bool readTextFile(const std::string& file, std::string& text, std::string& error);

// Parses `text`; on failure `error` is "file:line:column: error: not valid
// JSON: ..." (or names the place where nesting goes too deep).
bool parseJsonText(const std::string& file, const std::string& text, nlohmann::json& out,
                   std::string& error);

// What a value is, for "must be ..., got ..." messages: its JSON text, cut
// short however large or deeply nested the value is.
std::string describeJson(const nlohmann::json& v);

// Checked reads of one value. Each returns false with `why` set ("must be a
// text, got 3") when the value does not fit, and leaves `out` untouched.
bool readText(const nlohmann::json& v, std::string& out, std::string& why);
bool readBool(const nlohmann::json& v, bool& out, std::string& why);
bool readWhole(const nlohmann::json& v, long long& out, std::string& why,
               long long min = LLONG_MIN, long long max = LLONG_MAX);
bool readWhole(const nlohmann::json& v, int& out, std::string& why, int min = INT_MIN,
               int max = INT_MAX);
bool readNumber(const nlohmann::json& v, double& out, std::string& why,
                NumberRange range = anyNumber);
bool readNumber(const nlohmann::json& v, float& out, std::string& why,
                NumberRange range = anyNumber);

// The problems found in one file, one line each: "file: error: where: what".
class ContentErrors {
public:
    explicit ContentErrors(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }
    void add(const std::string& where, const std::string& what);
    bool empty() const { return lines_.empty(); }
    std::size_t count() const { return lines_.size(); }
    const std::vector<std::string>& lines() const { return lines_; }
    // Every line, then "file: N errors, <outcome>".
    std::string report(const char* outcome) const;

private:
    std::string file_;
    std::vector<std::string> lines_;
};

enum class Need { optional, required };

// Checked reads of the fields of one JSON object. `where` names the object
// in messages ("layer 0 \"Base\"", "object \"Planet 3\""). Each read returns
// true when the field was read, or is absent and optional; false when it was
// reported (present but unusable, or required and absent). `out` keeps its
// value unless the read succeeds.
class JsonFields {
public:
    JsonFields(const nlohmann::json& node, std::string where, ContentErrors& errors);

    // False (and reported) when the node is not an object; the reads below
    // then find nothing.
    bool isObject() const { return node_.is_object(); }
    const std::string& where() const { return where_; }
    bool has(const char* key) const;
    // The value, or null when absent (reported if required).
    const nlohmann::json* find(const char* key, Need need = Need::optional);

    bool text(const char* key, std::string& out, Need need = Need::optional);
    bool boolean(const char* key, bool& out, Need need = Need::optional);
    bool whole(const char* key, int& out, int min = INT_MIN, int max = INT_MAX,
               Need need = Need::optional);
    bool number(const char* key, float& out, NumberRange range = anyNumber,
                Need need = Need::optional);
    // The array or object, or null when absent or of another type (reported).
    const nlohmann::json* array(const char* key, Need need = Need::optional);
    const nlohmann::json* object(const char* key, Need need = Need::optional);

    // Reports each key not in `known` (usually a typo that would otherwise
    // be ignored without a word).
    void refuseUnknown(std::initializer_list<const char*> known);
    // Reports a problem with field `key` of this object.
    void fail(const char* key, const std::string& why);

private:
    const nlohmann::json& node_;
    std::string where_;
    ContentErrors& errors_;
};

}  // namespace engine
