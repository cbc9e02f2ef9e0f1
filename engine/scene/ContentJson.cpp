/*
 * Reads a file to text, parses the text to a JSON tree, and copies single values out of the tree
 * after checking type and range. JsonFields looks a key up with find() and hands the value to the
 * matching read function; the `why` that function sets goes through fail() into the ContentErrors
 * the caller passed in, prefixed with the object and field. Several JsonFields can share one
 * ContentErrors, so the problems of a file gather there until report() joins them with a count.
 */
#include "engine/scene/ContentJson.h"

#include "engine/scene/FastJson.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {

using json = nlohmann::json;

// The longest description in bytes. describeInto may run past it; describeJson then keeps the
// first 37 bytes and adds "...".
constexpr std::size_t kDescribeLength = 40;

std::string place(const std::string& text, std::size_t byte) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return std::to_string(line) + ":" + std::to_string(col);
}

// The byte where nesting first goes deeper than the cap, or npos. Brackets
// inside strings do not count; the parser finds any other fault itself.
std::size_t tooDeepAt(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the byte after a backslash, so that an escaped quote does not end the string
            // and brackets after it are not counted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            // Surplus closing brackets can take this below zero. That does no harm: the parser
            // stops at the first of them, before any nesting that follows.
            --depth;
        }
    }
    return std::string::npos;
}

// %.10g prints a bound the way a person would write it: 1e6 becomes "1000000" and 0.5 stays "0.5",
// without the padding zeros of std::to_string.
std::string formatBound(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Appends a short JSON text of `v`, stopping once `out` is long enough; each
// level of nesting adds a character, so the recursion ends within the limit.
void describeInto(const json& v, std::string& out) {
    if (out.size() > kDescribeLength) return;
    switch (v.type()) {
        case json::value_t::array:
        case json::value_t::object: {
            bool isArray = v.is_array();
            out += isArray ? '[' : '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                // The test on entry bounds the depth, this one the width: an array of a million
                // numbers stops after a few. The missing closing bracket never shows, since
                // describeJson cuts a text this long anyway.
                if (out.size() > kDescribeLength) return;
                if (!first) out += ", ";
                first = false;
                if (!isArray) {
                    // The key goes through the string case as a value of its own, so it is quoted,
                    // escaped and cut like any other text.
                    describeInto(json(it.key()), out);
                    out += ": ";
                }
                describeInto(it.value(), out);
            }
            out += isArray ? ']' : '}';
            return;
        }
        case json::value_t::string: {
            // Cut long texts before quoting them; a cut through a UTF-8
            // sequence is shown as a replacement character.
            const std::string& s = v.get_ref<const std::string&>();
            json cut = s.size() > kDescribeLength ? json(s.substr(0, kDescribeLength)) : v;
            out += cut.dump(-1, ' ', false, json::error_handler_t::replace);
            return;
        }
        default:
            out += v.dump();
            return;
    }
}

}  // namespace

bool readTextFile(const std::string& file, std::string& text, std::string& error) {
    // One open, one stat and one read: a level's first load reads some
    // hundred small files, where a stream's set-up cost more than the read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = file + ": error: cannot open the file";
        return false;
    }
    // Closes the descriptor on every return below, the error returns included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Without a size the file is treated like a pipe: `out` starts empty and the loop reads until
    // the end.
    if (::fstat(fd, &st) != 0) st.st_size = 0;
    else if (S_ISDIR(st.st_mode)) {
        error = file + ": error: is a folder, not a file";
        return false;
    }
    // Anything that tells no size (a pipe) is read to its end.
    std::string out(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0, '\0');
    std::size_t have = 0;
    char more[4096];
    for (;;) {
        // Reads go straight into `out` until the size told is filled, and then through `more`. A
        // pipe that tells size 0 and gives 4096 and then 904 bytes is appended in two steps,
        // leaving `have` at 5000.
        const bool intoText = have < out.size();
        char* at = intoText ? out.data() + have : more;
        const std::size_t room = intoText ? out.size() - have : sizeof more;
        const ssize_t n = ::read(fd, at, room);
        // A signal interrupted the read before it gave any data; this is not a failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = file + ": error: cannot read the file";
            return false;
        }
        if (n == 0) break;
        if (!intoText) out.append(more, static_cast<std::size_t>(n));
        have += static_cast<std::size_t>(n);
        // A plain file read to the size it told: no read more to see its end.
        if (S_ISREG(st.st_mode) && have == static_cast<std::size_t>(st.st_size) && st.st_size > 0)
            break;
    }
    // A file that shrank after the fstat gave fewer bytes than `out` was sized for; this drops the
    // zero bytes left at the end.
    out.resize(have);
    text = std::move(out);
    return true;
}

bool parseJsonText(const std::string& file, const std::string& text, json& out,
                   std::string& error) {
    // Well-formed files take simdjson's way; anything it leaves (a fault
    // above all) is parsed again by nlohmann, whose messages are the ones
    // given, so an error reads the same either way.
    if (parseJsonFast(text, out)) return true;
    // Must come before nlohmann's parse, which has no depth cap of its own. The fast parser
    // refuses such a text too, but without saying why.
    if (std::size_t at = tooDeepAt(text); at != std::string::npos) {
        error = file + ":" + place(text, at) + ": error: arrays and objects nested more than " +
                std::to_string(kMaxJsonDepth) + " deep";
        return false;
    }
    try {
        out = json::parse(text);
        return true;
    } catch (const json::parse_error& e) {
        // what() reads "[json.exception.parse_error.101] parse error at line
        // 1, column 43: syntax error ..."; the place is already in front.
        std::string msg = e.what();
        if (auto p = msg.find("] "); p != std::string::npos) msg = msg.substr(p + 2);
        if (msg.rfind("parse error", 0) == 0)
            if (auto p = msg.find(": "); p != std::string::npos) msg = msg.substr(p + 2);
        // nlohmann counts bytes from 1 and place() takes an offset from 0, hence the minus one; a
        // byte of 0 stays at the start of the text.
        error = file + ":" + place(text, e.byte > 0 ? e.byte - 1 : 0) +
                ": error: not valid JSON: " + msg;
        return false;
    } catch (const json::exception& e) {
        // A number too large for a double ("number overflow parsing
        // '1e400'"); the message quotes it, which finds its place.
        std::string msg = e.what();
        if (auto p = msg.find("] "); p != std::string::npos) msg = msg.substr(p + 2);
        std::string where;
        auto q = msg.find('\'');
        // With no first quote the search is skipped, as npos + 1 would wrap to 0 and start over.
        // If the quoted number is not found, the message names the file without a place.
        auto q2 = q == std::string::npos ? q : msg.find('\'', q + 1);
        if (q2 != std::string::npos)
            if (auto at = text.find(msg.substr(q + 1, q2 - q - 1)); at != std::string::npos)
                where = ":" + place(text, at);
        error = file + where + ": error: not valid JSON: " + msg;
        return false;
    }
}

std::string describeJson(const json& v) {
    std::string out;
    describeInto(v, out);
    if (out.size() > kDescribeLength) out = out.substr(0, kDescribeLength - 3) + "...";
    return out;
}

bool readText(const json& v, std::string& out, std::string& why) {
    if (!v.is_string()) {
        why = "must be a text, got " + describeJson(v);
        return false;
    }
    out = v.get_ref<const std::string&>();
    return true;
}

bool readBool(const json& v, bool& out, std::string& why) {
    if (!v.is_boolean()) {
        why = "must be true or false, got " + describeJson(v);
        return false;
    }
    out = v.get<bool>();
    return true;
}

bool readWhole(const json& v, long long& out, std::string& why, long long min, long long max) {
    bool whole = false, inRange = false;
    long long x = 0;
    // Asked before is_number_integer(), which is also true for unsigned values.
    if (v.is_number_unsigned()) {
        whole = true;
        auto u = v.get<unsigned long long>();
        // A negative `max` is ruled out before the cast, which would turn -1 into the largest
        // unsigned value.
        inRange = max >= 0 && u <= static_cast<unsigned long long>(max);
        x = inRange ? static_cast<long long>(u) : 0;
    } else if (v.is_number_integer()) {
        whole = true;
        x = v.get<long long>();
        inRange = x >= min && x <= max;
    } else if (v.is_number_float()) {
        // 2.0 is a whole number too, as JSON writers often print one.
        double d = v.get<double>();
        whole = std::isfinite(d) && std::floor(d) == d;
        // LLONG_MAX as a double rounds up to 2^63, so comparing with `max` alone would let 2^63
        // through and overflow the cast below. The 9.2e18 limit keeps the value inside long long.
        inRange = whole && d >= static_cast<double>(min) && d <= static_cast<double>(max) &&
                  std::fabs(d) < 9.2e18;
        x = inRange ? static_cast<long long>(d) : 0;
    }
    if (!whole) {
        why = "must be a whole number, got " + describeJson(v);
        return false;
    }
    if (!inRange) {
        why = "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
              ", got " + describeJson(v);
        return false;
    }
    out = x;
    return true;
}

bool readWhole(const json& v, int& out, std::string& why, int min, int max) {
    long long x = 0;
    if (!readWhole(v, x, why, min, max)) return false;
    out = static_cast<int>(x);
    return true;
}

bool readNumber(const json& v, double& out, std::string& why, NumberRange range) {
    if (!v.is_number()) {
        why = "must be a number, got " + describeJson(v);
        return false;
    }
    double d = v.get<double>();
    // NaN compares false with both bounds and would pass them, so finiteness is asked for first.
    if (!std::isfinite(d) || d < range.min || d > range.max) {
        why = "must be a number from " + formatBound(range.min) + " to " + formatBound(range.max) +
              ", got " + describeJson(v);
        return false;
    }
    out = d;
    return true;
}

// The range is checked on the double, before rounding to float: with a maximum of 1, the value
// 1.00000001 is refused although it would round to 1.
bool readNumber(const json& v, float& out, std::string& why, NumberRange range) {
    double d = 0;
    if (!readNumber(v, d, why, range)) return false;
    // Within the range, and every range lies well inside float's.
    out = static_cast<float>(std::clamp(d, -3.4e38, 3.4e38));
    return true;
}

// An empty `where` is left out together with its colon, for problems that concern the file as a
// whole.
void ContentErrors::add(const std::string& where, const std::string& what) {
    lines_.push_back(file_ + ": error: " + (where.empty() ? "" : where + ": ") + what);
}

std::string ContentErrors::report(const char* outcome) const {
    std::string out;
    for (const auto& l : lines_) out += l + "\n";
    out += file_ + ": " + std::to_string(lines_.size()) + (lines_.size() == 1 ? " error, " : " errors, ") +
           outcome;
    return out;
}

// Keeps references to `node` and `errors`, so both must outlive this object. A node that is not an
// object is reported once here, and the reads after it fail without adding a line each.
JsonFields::JsonFields(const json& node, std::string where, ContentErrors& errors)
    : node_(node), where_(std::move(where)), errors_(errors) {
    if (!node_.is_object()) errors_.add(where_, "must be an object, got " + describeJson(node_));
}

bool JsonFields::has(const char* key) const {
    return node_.is_object() && node_.contains(std::string_view(key));
}

// A key whose value is null counts as present, so the typed reads report it as the wrong type, not
// as missing. The pointer leads into the node and holds only while the node is unchanged.
const json* JsonFields::find(const char* key, Need need) {
    if (!node_.is_object()) return nullptr;
    auto it = node_.find(std::string_view(key));
    if (it == node_.end()) {
        if (need == Need::required) errors_.add(where_, "missing required field \"" + std::string(key) + "\"");
        return nullptr;
    }
    return &*it;
}

// `why` continues the sentence begun by the key, as in: "speed" must be a number, got true.
void JsonFields::fail(const char* key, const std::string& why) {
    errors_.add(where_, "\"" + std::string(key) + "\" " + why);
}

bool JsonFields::text(const char* key, std::string& out, Need need) {
    const json* v = find(key, need);
    // An absent optional field is a success and leaves the caller's default in `out`. When the
    // node itself is not an object even an optional read returns false.
    if (!v) return need == Need::optional && node_.is_object();
    std::string why;
    if (readText(*v, out, why)) return true;
    fail(key, why);
    return false;
}

bool JsonFields::boolean(const char* key, bool& out, Need need) {
    const json* v = find(key, need);
    if (!v) return need == Need::optional && node_.is_object();
    std::string why;
    if (readBool(*v, out, why)) return true;
    fail(key, why);
    return false;
}

bool JsonFields::whole(const char* key, int& out, int min, int max, Need need) {
    const json* v = find(key, need);
    if (!v) return need == Need::optional && node_.is_object();
    std::string why;
    if (readWhole(*v, out, why, min, max)) return true;
    fail(key, why);
    return false;
}

bool JsonFields::number(const char* key, float& out, NumberRange range, Need need) {
    const json* v = find(key, need);
    if (!v) return need == Need::optional && node_.is_object();
    std::string why;
    if (readNumber(*v, out, why, range)) return true;
    fail(key, why);
    return false;
}

// Null covers both an absent field and one of the wrong type; an empty array is returned like any
// other.
const json* JsonFields::array(const char* key, Need need) {
    const json* v = find(key, need);
    if (!v) return nullptr;
    if (v->is_array()) return v;
    fail(key, "must be an array, got " + describeJson(*v));
    return nullptr;
}

const json* JsonFields::object(const char* key, Need need) {
    const json* v = find(key, need);
    if (!v) return nullptr;
    if (v->is_object()) return v;
    fail(key, "must be an object, got " + describeJson(*v));
    return nullptr;
}

// Compares by content and adds one line per unknown key, so a single load shows all the typos of
// the object.
void JsonFields::refuseUnknown(std::initializer_list<const char*> known) {
    if (!node_.is_object()) return;
    for (auto it = node_.begin(); it != node_.end(); ++it) {
        bool ok = std::any_of(known.begin(), known.end(),
                              [&](const char* k) { return it.key() == k; });
        if (!ok) errors_.add(where_, "unknown field \"" + it.key() + "\"");
    }
}

}  // namespace engine
