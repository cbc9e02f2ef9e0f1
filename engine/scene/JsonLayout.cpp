/*
 * Lays JSON text out again so that what fits in kJsonLayoutWidth stays on one line and the rest is
 * broken up. layoutJson checks the text, parses it into an ordered tree and gives that to Writer.
 * value() tries the one-line form from flat() first; if it is too wide, object() or array() splits
 * it and calls value() for the parts. The column is measured from the end of `out`, so text must
 * be appended in its final order.
 */
#include "engine/scene/JsonLayout.h"

#include <nlohmann/json.hpp>

#include "engine/scene/ContentJson.h"

namespace engine {
namespace {

using ojson = nlohmann::ordered_json;

bool isContainer(const ojson& v) { return v.is_object() || v.is_array(); }

// Quotes a key and escapes what JSON requires, by dumping it as a text value.
std::string key(const std::string& k) { return ojson(k).dump(); }

// The value on one line: `{ "a": 1, "b": [1, 2] }`, `[ { ... }, { ... } ]`.
std::string flat(const ojson& v) {
    if (v.is_object()) {
        if (v.empty()) return "{}";
        std::string s = "{ ";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) s += ", ";
            first = false;
            s += key(it.key()) + ": " + flat(it.value());
        }
        return s + " }";
    }
    if (v.is_array()) {
        if (v.empty()) return "[]";
        bool nested = false;
        for (const ojson& e : v) nested = nested || isContainer(e);
        std::string s = nested ? "[ " : "[";
        for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + flat(v[i]);
        return s + (nested ? " ]" : "]");
    }
    // Strict mode throws on broken UTF-8, which a text that has passed the parser cannot contain.
    return v.dump(-1, ' ', false, ojson::error_handler_t::strict);
}

class Writer {
public:
    std::string out;

    // Writes `v` at the current column; `indent` is the indentation of the
    // line it starts on, `tail` the characters that will follow it there.
    void value(const ojson& v, int indent, int tail) {
        const std::string one = flat(v);
        // A number or text is written however wide it is, since there is nowhere to break it.
        if (!isContainer(v) || column() + static_cast<int>(one.size()) + tail <= kJsonLayoutWidth) {
            out += one;
            return;
        }
        if (v.is_object())
            object(v, indent, tail);
        else
            array(v, indent);
    }

private:
    int column() const {
        const auto nl = out.rfind('\n');
        return static_cast<int>(nl == std::string::npos ? out.size() : out.size() - nl - 1);
    }
    void newline(int indent) { out += "\n" + std::string(static_cast<std::size_t>(indent), ' '); }

    void object(const ojson& v, int indent, int tail) {
        out += "{ ";
        const int inner = indent + 2;
        bool previousFlat = true;
        std::size_t i = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) {
            const bool last = i + 1 == v.size();
            // Room to keep free behind this member. For the last member of an object that a comma
            // will follow, `tail` is 1 and this is 3: the closing " }" and the comma.
            const int after = last ? tail + 2 : 1;  // " }" or ","
            const std::string member = key(it.key()) + ": " + flat(it.value());
            if (i > 0) {
                const bool fits =
                    column() + 1 + static_cast<int>(member.size()) + after <= kJsonLayoutWidth;
                // A member joins the current line only if it fits there unbroken and the one
                // before it stayed on one line; otherwise it starts a new line, where value() may
                // still split it.
                if (previousFlat && fits)
                    out += " ";
                else
                    newline(inner);
            }
            const std::size_t before = out.size();
            out += key(it.key()) + ": ";
            value(it.value(), inner, after);
            // Looks only at what this member added, so earlier line breaks do not count.
            previousFlat = out.find('\n', before) == std::string::npos;
            out += last ? " }" : ",";
        }
    }

    void array(const ojson& v, int indent) {
        bool nested = false;
        for (const ojson& e : v) nested = nested || isContainer(e);
        const int inner = indent + 2;
        if (!nested) {
            // Numbers and texts fill their lines.
            out += "[";
            for (std::size_t i = 0; i < v.size(); ++i) {
                const std::string one = flat(v[i]);
                if (i > 0) {
                    if (column() + 1 + static_cast<int>(one.size()) + 1 <= kJsonLayoutWidth)
                        out += " ";
                    else
                        newline(inner);
                }
                out += one;
                if (i + 1 < v.size()) out += ",";
            }
            out += "]";
            return;
        }
        out += "[";
        for (std::size_t i = 0; i < v.size(); ++i) {
            newline(inner);
            // Each element has its own line, so only a comma can follow it, and nothing follows
            // the last.
            value(v[i], inner, i + 1 < v.size() ? 1 : 0);
            if (i + 1 < v.size()) out += ",";
        }
        newline(indent);
        out += "]";
    }
};

}  // namespace

bool layoutJson(const std::string& file, const std::string& text, std::string& out,
                std::string& error) {
    // The loader's own parse first, for its messages and its nesting limit.
    nlohmann::json checked;
    if (!parseJsonText(file, text, checked, error)) return false;
    Writer w;
    // Parsed again because nlohmann::json sorts its keys, while ordered_json keeps them in the
    // order of the file. The check above has already returned on text that does not parse.
    w.value(ojson::parse(text), 0, 0);
    out = std::move(w.out) + "\n";
    return true;
}

}  // namespace engine
