/*
 * Turns DateTime values into ISO text and back with fixed-width ASCII digits. Both public parsers
 * hand their text to parse() and differ in the Options they pass. parse() moves one Reader from
 * left to right to settle the shape of the text, then checks the ranges of the date and time
 * fields, and last builds the value through DateTime::fromParts. A refusal gives an empty
 * optional, with the reason in `error` when the caller passed one. formatRoundTrip() goes the
 * other way, appending zero-padded fields.
 */
#include "engine/platform/DateFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace engine::platform {

namespace {

// A cursor over the text that never reads past its end.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    std::size_t column() const { return pos_ + 1; }
    bool peekIs(char c) const { return !atEnd() && text_[pos_] == c; }
    bool take(char c) {
        if (!peekIs(c)) return false;
        ++pos_;
        return true;
    }
    bool peekDigit() const { return !atEnd() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
    // Exactly `count` ASCII digits (not locale digits, not signs or spaces).
    bool digits(int count, int& value) {
        if (pos_ + static_cast<std::size_t>(count) > text_.size()) return false;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text_[pos_ + static_cast<std::size_t>(i)];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        // The cursor and `value` change only once all the digits have passed, so after a failure
        // column() still names the start of the field: column 6 for "2027-1x".
        pos_ += static_cast<std::size_t>(count);
        value = v;
        return true;
    }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Filled by position in parseRoundTrip() and parseIsoDateTime(), so reordering these fields would
// silently change both grammars.
struct Options {
    bool requireTime;
    bool requireOffset;
    bool allowSpaceSeparator;
};

bool fail(std::string* error, const Reader& r, const char* what) {
    if (error) {
        *error = "column " + std::to_string(r.column()) + ": " + what;
    }
    return false;
}

std::string describeFound(const Reader& r) {
    if (r.atEnd()) return "the end of the text";
    // Unsigned, so that a byte above 0x7f prints as two hex digits (0xc3) and not as a
    // sign-extended int.
    const unsigned char c = static_cast<unsigned char>(r.peek());
    if (c >= 0x20 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02x", c);
    return std::string("byte ") + buf;
}

bool expect(std::string* error, Reader& r, int count, int& value, const char* what) {
    if (r.digits(count, value)) return true;
    if (error) {
        *error = "column " + std::to_string(r.column()) + ": expected " + what + ", found " +
                 describeFound(r);
    }
    return false;
}

bool expectChar(std::string* error, Reader& r, char c) {
    if (r.take(c)) return true;
    if (error) {
        *error = "column " + std::to_string(r.column()) + ": expected '" + std::string(1, c) +
                 "', found " + describeFound(r);
    }
    return false;
}

// Both bounds are inclusive.
bool range(std::string* error, int value, int lo, int hi, const char* what) {
    if (value >= lo && value <= hi) return true;
    if (error) {
        *error = std::string(what) + " " + std::to_string(value) + " is outside " +
                 std::to_string(lo) + ".." + std::to_string(hi);
    }
    return false;
}

std::optional<DateTime> parse(std::string_view text, const Options& opt, bool* offsetGiven,
                              std::string* error) {
    Reader r(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    if (!expect(error, r, 4, year, "a four-digit year") || !expectChar(error, r, '-') ||
        !expect(error, r, 2, month, "a two-digit month") || !expectChar(error, r, '-') ||
        !expect(error, r, 2, day, "a two-digit day"))
        return std::nullopt;

    const bool hasTime = r.peekIs('T') || (opt.allowSpaceSeparator && r.peekIs(' '));
    if (!hasTime && opt.requireTime) {
        // Called only for its message: the next character is known not to be 'T', so this fails
        // and fills in `error`.
        expectChar(error, r, 'T');
        return std::nullopt;
    }
    if (hasTime) {
        r.take(r.peek());
        if (!expect(error, r, 2, hour, "a two-digit hour") || !expectChar(error, r, ':') ||
            !expect(error, r, 2, minute, "two-digit minutes") || !expectChar(error, r, ':') ||
            !expect(error, r, 2, second, "two-digit seconds"))
            return std::nullopt;
        if (r.take('.')) {
            int count = 0;
            while (r.peekDigit()) {
                // A tick is 100 ns, so seven digits are all a DateTime can hold. Testing before
                // the eighth is taken leaves the column pointing at it.
                if (count == 7) {
                    fail(error, r, "more than seven fractional digits");
                    return std::nullopt;
                }
                int d = 0;
                r.digits(1, d);
                fraction = fraction * 10 + d;
                ++count;
            }
            if (count == 0) {
                fail(error, r, "expected a digit after '.'");
                return std::nullopt;
            }
            // Scales a short fraction up to ticks: ".5" reads as 5 with count 1, and six more tens
            // make 5000000, half a second.
            for (; count < 7; ++count) fraction *= 10;
        }
    }

    int offset = 0;
    bool utc = false;
    bool haveOffset = false;
    // An offset is read only after a time, so "2027-01-01Z" falls through to the trailing-text
    // check and is refused there. Only 'Z' makes a Utc value; "+00:00" stays Local with offset 0.
    if (hasTime && r.take('Z')) {
        utc = haveOffset = true;
    } else if (hasTime && (r.peekIs('+') || r.peekIs('-'))) {
        const bool negative = r.peek() == '-';
        r.take(r.peek());
        int oh = 0, om = 0;
        if (!expect(error, r, 2, oh, "a two-digit offset hour") || !expectChar(error, r, ':') ||
            !expect(error, r, 2, om, "two-digit offset minutes"))
            return std::nullopt;
        if (!range(error, oh, 0, 14, "offset hour") || !range(error, om, 0, 59, "offset minute"))
            return std::nullopt;
        offset = oh * 60 + om;
        // The separate hour and minute ranges still let 14:30 through, which is 870 minutes
        // against a limit of 840.
        if (offset > DateTime::maxOffsetMinutes) {
            if (error) *error = "offset beyond 14:00";
            return std::nullopt;
        }
        if (negative) offset = -offset;
        haveOffset = true;
    } else if (opt.requireOffset) {
        fail(error, r,
             ("expected an offset (+hh:mm, -hh:mm or Z), found " + describeFound(r)).c_str());
        return std::nullopt;
    }
    if (!r.atEnd()) {
        fail(error, r, ("unexpected " + describeFound(r) + " after the date").c_str());
        return std::nullopt;
    }

    // The order matters: || stops at the first failure, so daysInMonth() is asked only about a
    // month already known to be 1 to 12.
    if (!range(error, year, 1, 9999, "year") || !range(error, month, 1, 12, "month") ||
        !range(error, day, 1, DateTime::daysInMonth(year, month), "day") ||
        !range(error, hour, 0, 23, "hour") || !range(error, minute, 0, 59, "minute") ||
        !range(error, second, 0, 59, "second"))
        return std::nullopt;

    auto t = DateTime::fromParts(year, month, day, hour, minute, second, fraction, offset,
                                 utc ? DateTime::Kind::Utc : DateTime::Kind::Local);
    if (!t) {
        if (error) *error = "not a valid date and time";
        return std::nullopt;
    }
    // 0001-01-01T00:30+01:00 reads fine but names an instant before the calendar.
    if (t->utcTicks() < 0 || t->utcTicks() > DateTime::maxTicks) {
        if (error) *error = "the moment falls outside years 1 to 9999 in UTC";
        return std::nullopt;
    }
    // Written on success only; a caller that needs a defined flag after a failure must set it
    // beforehand, as parseIsoDateTime() does.
    if (offsetGiven) *offsetGiven = haveOffset;
    return t;
}

// Pads to `width` but never cuts a longer number. `value` must not be negative, since % would then
// give negative digits. Digits come out lowest first and are copied back in reverse: 7 at width 2
// fills the buffer with "7", adds one '0' and gives "07".
void appendDigits(std::string& out, std::int64_t value, int width) {
    char buf[24];
    int n = 0;
    // A do loop, so that zero still yields one digit.
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) out += '0';
    while (n > 0) out += buf[--n];
}

}  // namespace

std::string formatRoundTrip(const DateTime& t) {
    std::string out;
    // The longest form, with a numeric offset, is 33 characters.
    out.reserve(33);
    appendDigits(out, t.year(), 4);
    out += '-';
    appendDigits(out, t.month(), 2);
    out += '-';
    appendDigits(out, t.day(), 2);
    out += 'T';
    appendDigits(out, t.hour(), 2);
    out += ':';
    appendDigits(out, t.minute(), 2);
    out += ':';
    appendDigits(out, t.second(), 2);
    out += '.';
    appendDigits(out, t.fractionTicks(), 7);
    if (t.kind() == DateTime::Kind::Utc) {
        out += 'Z';
    } else {
        const int offset = t.offsetMinutes();
        // The sign is written apart from the digits because the hour part can lose it: -30 minutes
        // has hour 0, yet must print as "-00:30".
        out += offset < 0 ? '-' : '+';
        appendDigits(out, std::abs(offset) / 60, 2);
        out += ':';
        appendDigits(out, std::abs(offset) % 60, 2);
    }
    return out;
}

std::optional<DateTime> parseRoundTrip(std::string_view text, std::string* error) {
    return parse(text, Options{true, true, false}, nullptr, error);
}

std::optional<DateTime> parseIsoDateTime(std::string_view text, bool* offsetGiven,
                                         std::string* error) {
    // A local flag, so the caller's is set to false when parsing fails, too.
    bool given = false;
    auto t = parse(text, Options{false, false, true}, &given, error);
    if (offsetGiven) *offsetGiven = given;
    return t;
}

}  // namespace engine::platform
