#include "engine/scene/QuickJson.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/scene/ContentJson.h"

namespace engine {
namespace {

using json = nlohmann::json;

// The bytes a text copies as they are: not a quote, a backslash, a control
// character or part of a UTF-8 sequence.
constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// A recursive descent over the text, building nlohmann's own value types in
// place. Where nlohmann's parser and this one could differ (escapes of code
// points, numbers past 64 bits or a double's range, a byte order mark),
// this one gives up and lets nlohmann decide.
class QuickParser {
public:
    explicit QuickParser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool document(json& out) {
        skipSpace();
        if (!value(out)) return false;
        skipSpace();
        return p_ == end_;
    }

private:
    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(const char* word, std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    bool value(json& out) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return object(out);
            case '[': return array(out);
            case '"':
                out = json(json::value_t::string);
                return text(out.get_ref<std::string&>());
            case 't': out = true; return literal("true", 4);
            case 'f': out = false; return literal("false", 5);
            case 'n': out = nullptr; return literal("null", 4);
            default: return number(out);
        }
    }

    // An object or an array at p_: the brackets, commas, spaces and nesting
    // are the same for both; `item` reads one member or element.
    template <class Item>
    bool items(char close, Item item) {
        if (++depth_ > kMaxJsonDepth) return false;
        ++p_;
        skipSpace();
        if (p_ != end_ && *p_ == close) {
            ++p_;
            --depth_;
            return true;
        }
        for (;;) {
            if (!item()) return false;
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == close) break;
            if (*p_ != ',') return false;
            ++p_;
            skipSpace();
        }
        ++p_;
        --depth_;
        return true;
    }

    bool object(json& out) {
        out = json(json::value_t::object);
        auto& members = *out.get_ptr<json::object_t*>();
        return items('}', [&] {
            if (p_ == end_ || *p_ != '"') return false;
            std::string key;
            if (!text(key)) return false;
            skipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            // Parsed straight into its place; nlohmann keeps the last of
            // repeated keys, and so does this.
            auto [at, fresh] = members.try_emplace(std::move(key));
            if (!fresh) at->second = json();
            return value(at->second);
        });
    }

    bool array(json& out) {
        out = json(json::value_t::array);
        auto& elements = *out.get_ptr<json::array_t*>();
        return items(']', [&] {
            elements.emplace_back();
            return value(elements.back());
        });
    }

    // The length of the well-formed UTF-8 sequence at p_ (RFC 3629, as
    // nlohmann checks it), or 0.
    std::size_t utf8Length() const {
        auto at = [&](std::ptrdiff_t i) -> unsigned {
            return p_ + i < end_ ? static_cast<unsigned char>(p_[i]) : 0u;
        };
        auto cont = [&](std::ptrdiff_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
            const unsigned c = at(i);
            return c >= lo && c <= hi;
        };
        const unsigned c = at(0);
        if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
        if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
        if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
        if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        return 0;
    }

    // A quoted text at p_, into `out`; plain runs are copied whole.
    bool text(std::string& out) {
        ++p_;
        for (;;) {
            const char* run = p_;
            while (p_ != end_ && kPlain[static_cast<unsigned char>(*p_)]) ++p_;
            out.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const std::size_t n = utf8Length();
                if (n == 0) return false;
                out.append(p_, n);
                p_ += n;
                continue;
            }
            // An escape; \u is left to nlohmann (surrogate pairs and their faults).
            if (++p_ == end_) return false;
            switch (*p_) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return false;
            }
            ++p_;
        }
    }

    bool digits() {
        const char* start = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ != start;
    }

    // JSON's number grammar; whole numbers become nlohmann's unsigned or
    // (with a minus) signed integers, the rest doubles, as nlohmann makes them.
    bool number(json& out) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        if (*p_ == '0') {
            ++p_;
        } else if (!digits()) {
            return false;
        }
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (!digits()) return false;
            whole = false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) return false;
            whole = false;
        }
        if (whole && negative) {
            std::int64_t v = 0;
            auto r = std::from_chars(start, p_, v);
            if (r.ec != std::errc() || r.ptr != p_) return false;
            out = json::number_integer_t{v};
            return true;
        }
        if (whole) {
            std::uint64_t v = 0;
            auto r = std::from_chars(start, p_, v);
            if (r.ec != std::errc() || r.ptr != p_) return false;
            out = json::number_unsigned_t{v};
            return true;
        }
        double v = 0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(v)) return false;
        out = json::number_float_t{v};
        return true;
    }

    const char* p_;
    const char* end_;
    int depth_ = 0;
};

}  // namespace

bool parseJsonQuickly(std::string_view text, nlohmann::json& out) {
    return QuickParser(text).document(out);
}

}  // namespace engine
