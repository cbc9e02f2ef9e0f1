#include "engine/scene/FastJson.h"

#include <simdjson.h>

#include "engine/scene/ContentJson.h"

namespace engine {
namespace {

using json = nlohmann::json;
namespace dom = simdjson::dom;

// simdjson's tree into nlohmann's value types. simdjson types a whole number
// as signed unless it only fits unsigned; nlohmann makes every whole number
// without a minus unsigned, so a non-negative signed one becomes unsigned.
void convert(dom::element e, json& out) {
    switch (e.type()) {
        case dom::element_type::OBJECT: {
            out = json(json::value_t::object);
            auto& members = *out.get_ptr<json::object_t*>();
            for (dom::key_value_pair member : dom::object(e)) {
                // nlohmann keeps the last of repeated keys, and so does this.
                auto [at, fresh] = members.try_emplace(std::string(member.key));
                if (!fresh) at->second = json();
                convert(member.value, at->second);
            }
            return;
        }
        case dom::element_type::ARRAY: {
            out = json(json::value_t::array);
            auto& items = *out.get_ptr<json::array_t*>();
            dom::array array(e);
            items.reserve(array.size());
            for (dom::element item : array) convert(item, items.emplace_back());
            return;
        }
        case dom::element_type::STRING: out = std::string(std::string_view(e)); return;
        case dom::element_type::INT64: {
            const std::int64_t v = int64_t(e);
            if (v >= 0) out = json::number_unsigned_t(v);
            else out = json::number_integer_t{v};
            return;
        }
        case dom::element_type::UINT64: out = json::number_unsigned_t{uint64_t(e)}; return;
        case dom::element_type::DOUBLE: out = json::number_float_t{double(e)}; return;
        case dom::element_type::BOOL: out = bool(e); return;
        case dom::element_type::NULL_VALUE: out = nullptr; return;
    }
}

// A whole minus zero ("-0") is a signed number to nlohmann and 0 to
// simdjson, which keeps no sign for it; texts with one are left to nlohmann.
// The search finds it in texts too ("-0" in a name), which only costs them
// the slower parse.
bool hasWholeMinusZero(std::string_view text) {
    for (std::size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 2)) {
        const char next = at + 2 < text.size() ? text[at + 2] : ' ';
        if (next != '.' && next != 'e' && next != 'E') return true;
    }
    return false;
}

// A level's largest files are some tens of kilobytes.
constexpr std::size_t kFirstCapacity = 64 * 1024;

}  // namespace

bool parseJsonFast(std::string_view text, nlohmann::json& out) {
    // One parser a thread, kept: its buffers grow to the largest file read
    // and are not allocated again for every file.
    // The depth cap is set by the first allocation and kept when they grow.
    thread_local dom::parser parser = [] {
        dom::parser p;
        if (p.allocate(kFirstCapacity, kMaxJsonDepth) != simdjson::SUCCESS) p = dom::parser();
        return p;
    }();
    if (parser.max_depth() != static_cast<std::size_t>(kMaxJsonDepth) || hasWholeMinusZero(text))
        return false;
    dom::element root;
    // The text is copied into the parser's padded buffer (simdjson reads a
    // little past the end).
    if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return false;
    convert(root, out);
    return true;
}

}  // namespace engine
