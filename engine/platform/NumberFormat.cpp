#include "engine/platform/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine::platform {

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Languages whose number format uses a decimal comma. Everything else,
// English and the East Asian languages among them, uses a point.
constexpr std::string_view kCommaLanguages[] = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el",  "es",  "et", "eu", "fi",
    "fo", "fr", "gl", "hr", "hu", "hy", "id", "is", "it", "ka",  "kk",  "ky", "lb", "lt",
    "lv", "mk", "mn", "nb", "nl", "nn", "no", "pl", "pt", "ro",  "ru",  "se", "sk", "sl",
    "sq", "sr", "sv", "tk", "tr", "tt", "uk", "uz", "vi", "ast", "fur", "oc", "rm",
};

// Territories that write their language differently: Swiss German and
// Italian use a point, as does Spanish in the Americas north of the equator.
struct Exception {
    std::string_view language, territory;
    char separator;
};
constexpr Exception kExceptions[] = {
    {"de", "CH", '.'}, {"de", "LI", '.'}, {"it", "CH", '.'}, {"es", "MX", '.'}, {"es", "US", '.'},
    {"es", "GT", '.'}, {"es", "HN", '.'}, {"es", "NI", '.'}, {"es", "PA", '.'}, {"es", "PR", '.'},
    {"es", "SV", '.'}, {"es", "DO", '.'}, {"es", "CU", '.'}, {"es", "PE", '.'}, {"en", "ZA", ','},
    {"en", "DK", ','}, {"en", "BE", ','}, {"en", "NL", ','}, {"en", "DE", ','}, {"en", "AT", ','},
};

// Shared by float and double: `sci` is the shortest scientific form from
// to_chars, e.g. "-1.2345e+01"; `limit` the type's precision (15 digits
// for double, 7 for float).
std::string generalFromScientific(std::string_view sci, int limit, char sep) {
    std::string out;
    std::size_t i = 0;
    if (!sci.empty() && sci[0] == '-') {
        out += '-';
        ++i;
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (std::size_t k = i; k < e; ++k)
        if (sci[k] != '.') digits += sci[k];
    int exponent = 0;
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                    exponent);

    // As the general format does it: fixed notation unless the point would
    // sit more than four places before the first digit or past both the
    // type's precision and the digits themselves.
    const int maxFixed = std::max(limit, static_cast<int>(digits.size()));
    if (exponent > -5 && exponent < maxFixed) {
        if (exponent < 0) {
            out += '0';
            out += sep;
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
            out += digits;
            out.append(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
        } else {
            out.append(digits, 0, static_cast<std::size_t>(exponent) + 1);
            out += sep;
            out.append(digits, static_cast<std::size_t>(exponent) + 1);
        }
        return out;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += sep;
        out.append(digits, 1);
    }
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const int a = std::abs(exponent);
    if (a < 10) out += '0';
    out += std::to_string(a);
    return out;
}

template <class T>
std::string general(T value, int limit, char sep) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (r.ec != std::errc{}) return "NaN";  // cannot happen with this buffer size
    return generalFromScientific(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)),
                                 limit, sep);
}

}  // namespace

char decimalSeparatorFor(std::string_view name) {
    // language[_territory][.codeset][@modifier]; the language is 2 or 3
    // lower-case letters, the territory 2 upper-case letters or 3 digits.
    std::size_t n = 0;
    while (n < name.size() && isLower(name[n])) ++n;
    if (n < 2 || n > 3) return '.';
    const std::string_view language = name.substr(0, n);
    std::string_view territory;
    if (n < name.size()) {
        const char next = name[n];
        if (next == '_' || next == '-') {
            std::size_t m = n + 1;
            while (m < name.size() &&
                   (isUpper(name[m]) || isLower(name[m]) || (name[m] >= '0' && name[m] <= '9')))
                ++m;
            territory = name.substr(n + 1, m - n - 1);
            n = m;
        }
        if (n < name.size() && name[n] != '.' && name[n] != '@') return '.';
    }
    std::string upperTerritory;
    for (char c : territory) upperTerritory += isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
    for (const auto& ex : kExceptions)
        if (ex.language == language && ex.territory == upperTerritory) return ex.separator;
    for (auto lang : kCommaLanguages)
        if (lang == language) return ',';
    return '.';
}

std::string cultureLocaleName() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return {};
}

char cultureDecimalSeparator() { return decimalSeparatorFor(cultureLocaleName()); }

std::string formatGeneral(double value, char sep) { return general(value, 15, sep); }
std::string formatGeneral(float value, char sep) { return general(value, 7, sep); }
std::string formatGeneral(double value) { return formatGeneral(value, cultureDecimalSeparator()); }
std::string formatGeneral(float value) { return formatGeneral(value, cultureDecimalSeparator()); }

double roundHalfEven(double value, int digits) {
    if (!(std::fabs(value) < 1e16)) return value;
    digits = std::clamp(digits, 0, 15);
    double scale = 1.0;
    for (int i = 0; i < digits; ++i) scale *= 10.0;
    // nearbyint rounds half to even in the default rounding mode.
    return std::nearbyint(value * scale) / scale;
}

std::string formatDigits(long long value, int digits) {
    // Through unsigned so the most negative value has a magnitude.
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    std::string body = std::to_string(magnitude);
    if (digits > 32) digits = 32;
    if (static_cast<int>(body.size()) < digits)
        body.insert(0, static_cast<std::size_t>(digits) - body.size(), '0');
    return negative ? "-" + body : body;
}

}  // namespace engine::platform
