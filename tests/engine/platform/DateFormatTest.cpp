/*
 * Checks that date text and DateTime values convert into each other without loss, and that bad
 * text is refused with a useful message. Tables of known cases come first: the exact form, shorter
 * fractions, malformed text and the looser ISO form. Then a stored text is damaged byte by byte,
 * and finally random values and mutated texts are run through the same write and read cycle. The
 * random tests draw from Bytes, whose fixed seed makes a failure repeatable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "engine/platform/DateFormat.h"

using engine::platform::DateTime;
using engine::platform::formatRoundTrip;
using engine::platform::parseIsoDateTime;
using engine::platform::parseRoundTrip;

// Each row is checked from fields to text, from text to fields, and from text back to text. The
// suffix alone decides the kind: "+00:00" reads as Local and "Z" as Utc, although both have offset
// 0.
TEST(DateFormat, WritesAndReadsTheRoundTripForm) {
    struct Case {
        const char* text;
        int y, mo, d, h, mi, s;
        // Counted in ten-millionths of a second, so the seven digits of .0000001 give 1 and those
        // of .5 give 5000000.
        std::int64_t fraction;
        // Whole minutes with the sign applied to both parts: -09:30 is -(9 * 60 + 30) = -570.
        int offset;
        DateTime::Kind kind;
    };
    const Case cases[] = {
        {"2027-01-01T23:59:30.0000000+01:00", 2027, 1, 1, 23, 59, 30, 0, 60, DateTime::Kind::Local},
        {"2027-07-04T08:05:09.1234567-05:00", 2027, 7, 4, 8, 5, 9, 1234567, -300,
         DateTime::Kind::Local},
        {"2027-03-31T00:00:00.0000001+05:30", 2027, 3, 31, 0, 0, 0, 1, 330, DateTime::Kind::Local},
        {"2028-02-29T12:00:00.9999999-09:30", 2028, 2, 29, 12, 0, 0, 9999999, -570,
         DateTime::Kind::Local},
        {"2027-01-01T00:00:00.0000000+00:00", 2027, 1, 1, 0, 0, 0, 0, 0, DateTime::Kind::Local},
        {"2027-01-01T00:00:00.5000000Z", 2027, 1, 1, 0, 0, 0, 5000000, 0, DateTime::Kind::Utc},
        {"0001-01-01T00:00:00.0000000Z", 1, 1, 1, 0, 0, 0, 0, 0, DateTime::Kind::Utc},
        {"9999-12-31T23:59:59.9999999+00:00", 9999, 12, 31, 23, 59, 59, 9999999, 0,
         DateTime::Kind::Local},
        {"2027-06-01T12:00:00.0000000+14:00", 2027, 6, 1, 12, 0, 0, 0, 840, DateTime::Kind::Local},
        {"2027-06-01T12:00:00.0000000-12:00", 2027, 6, 1, 12, 0, 0, 0, -720, DateTime::Kind::Local},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto made =
            DateTime::fromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, c.fraction, c.offset, c.kind);
        ASSERT_TRUE(made);
        EXPECT_EQ(formatRoundTrip(*made), c.text);

        std::string error;
        const auto read = parseRoundTrip(c.text, &error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->ticks(), made->ticks());
        EXPECT_EQ(read->offsetMinutes(), c.offset);
        EXPECT_EQ(read->kind(), c.kind);
        EXPECT_EQ(formatRoundTrip(*read), c.text);
    }
}

// Missing digits are filled with zeros on the right, as .5 means 5000000 and not 5. A negative
// zero offset is accepted but written back as +00:00, so this one input does not come back letter
// for letter.
TEST(DateFormat, ReadsFewerFractionDigits) {
    struct Case {
        const char* text;
        const char* canonical;
    };
    const Case cases[] = {
        {"2027-01-01T23:59:30+01:00", "2027-01-01T23:59:30.0000000+01:00"},
        {"2027-01-01T23:59:30.5+01:00", "2027-01-01T23:59:30.5000000+01:00"},
        {"2027-01-01T23:59:30.123Z", "2027-01-01T23:59:30.1230000Z"},
        {"2027-01-01T23:59:30.000001-02:00", "2027-01-01T23:59:30.0000010-02:00"},
        {"2027-01-01T23:59:30.1234567-00:00", "2027-01-01T23:59:30.1234567+00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto t = parseRoundTrip(c.text);
        ASSERT_TRUE(t);
        EXPECT_EQ(formatRoundTrip(*t), c.canonical);
    }
}

// Each row must fail at a particular point, and the fragment shows that it was refused for that
// reason and not another. The huge year, for instance, is read as four digits and then fails on
// the missing '-'. The "outside" rows have valid fields, but their offset moves the instant off
// the calendar: 00:30 at +01:00 on the first day is 23:30 UTC on the day before.
TEST(DateFormat, RefusesMalformedText) {
    struct Case {
        const char* name;
        // A std::string and not a char pointer, because one row contains a NUL. That row gives its
        // length explicitly: 19 characters of date and time, the NUL and the Z make 21.
        std::string text;
        const char* inError;  // a fragment the message must hold
    };
    const Case cases[] = {
        {"empty", "", "year"},
        {"date only", "2027-01-01", "'T'"},
        {"no offset", "2027-01-01T23:59:30.0000000", "offset"},
        {"no seconds", "2027-01-01T23:59+01:00", "expected ':'"},
        {"short year", "227-01-01T23:59:30+01:00", "year"},
        {"letter in the month", "2027-0a-01T23:59:30+01:00", "month"},
        {"sign in the day", "2027-01-+1T23:59:30+01:00", "day"},
        {"month 13", "2027-13-01T00:00:00+01:00", "month 13"},
        {"month 0", "2027-00-01T00:00:00+01:00", "month 0"},
        {"Feb 30", "2027-02-30T00:00:00+01:00", "day 30"},
        {"Feb 29 of a common year", "2027-02-29T00:00:00+01:00", "day 29"},
        {"day 32", "2027-01-32T00:00:00+01:00", "day 32"},
        {"hour 24", "2027-01-01T24:00:00+01:00", "hour 24"},
        {"minute 60", "2027-01-01T23:60:00+01:00", "minute 60"},
        {"leap second", "2027-01-01T23:59:60+01:00", "second 60"},
        {"year 0", "0000-01-01T00:00:00Z", "year 0"},
        {"offset hour 15", "2027-01-01T00:00:00+15:00", "offset hour"},
        {"offset past 14:00", "2027-01-01T00:00:00+14:30", "14:00"},
        {"offset minute 60", "2027-01-01T00:00:00+01:60", "offset minute"},
        {"offset without colon", "2027-01-01T00:00:00+0100", "':'"},
        {"dot without digits", "2027-01-01T00:00:00.+01:00", "digit"},
        {"eight fraction digits", "2027-01-01T00:00:00.12345678+01:00", "seven"},
        {"a huge fraction", "2027-01-01T00:00:00." + std::string(400, '9') + "Z", "seven"},
        {"a huge year", "99999999999999999999-01-01T00:00:00Z", "'-'"},
        {"trailing junk", "2027-01-01T00:00:00.0000000+01:00x", "'x'"},
        {"trailing space", "2027-01-01T00:00:00Z ", "' '"},
        {"leading space", " 2027-01-01T00:00:00Z", "year"},
        {"lower-case t", "2027-01-01t00:00:00Z", "'T'"},
        {"space instead of T", "2027-01-01 00:00:00Z", "'T'"},
        {"embedded NUL", std::string("2027-01-01T00:00:00\0Z", 21), "byte 0x00"},
        {"before the first instant", "0001-01-01T00:30:00.0000000+01:00", "outside"},
        {"after the last instant", "9999-12-31T23:30:00.0000000-01:00", "outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(parseRoundTrip(c.text, &error));
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
        EXPECT_FALSE(parseRoundTrip(c.text));  // no error sink is fine too
    }
}

// This form also takes a space for the 'T' or a date alone, which reads as midnight. Seconds stay
// mandatory once a time is given, and an offset cannot follow a bare date.
TEST(DateFormat, LooseFormReportsWhetherAnOffsetWasGiven) {
    struct Case {
        const char* text;
        bool ok, offsetGiven;
        const char* canonical;  // with offset 0 when none was given
    };
    const Case cases[] = {
        {"2027-01-01T23:59:30", true, false, "2027-01-01T23:59:30.0000000+00:00"},
        {"2027-01-01 23:59:30", true, false, "2027-01-01T23:59:30.0000000+00:00"},
        {"2027-01-01", true, false, "2027-01-01T00:00:00.0000000+00:00"},
        {"2027-01-01T23:59:30.25-03:00", true, true, "2027-01-01T23:59:30.2500000-03:00"},
        {"2027-01-01T23:59:30Z", true, true, "2027-01-01T23:59:30.0000000Z"},
        {"2027-01-01T23:59", false, false, nullptr},
        {"2027-01-01+01:00", false, false, nullptr},
        {"tomorrow", false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected answer, so a parser that never sets the flag
        // fails the check.
        bool given = !c.offsetGiven;
        const auto t = parseIsoDateTime(c.text, &given);
        ASSERT_EQ(t.has_value(), c.ok);
        // A refused row has no value to read, and its canonical text is null.
        if (!c.ok) continue;
        EXPECT_EQ(given, c.offsetGiven);
        EXPECT_EQ(formatRoundTrip(*t), c.canonical);
    }
}

// The sample is 33 characters long and its offset comes last, so each shorter prefix lacks at
// least part of the offset. Among the single-byte changes, turning '+' into '-' still gives a
// valid time, whereas a day of 91 does not.
TEST(DateFormat, DamagedStoredTextNeverReadsAsSomethingElse) {
    const std::string good = "2027-01-01T23:59:30.1234567+01:00";
    // Every truncation is refused.
    for (std::size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(good.substr(0, n));
        EXPECT_FALSE(parseRoundTrip(good.substr(0, n)));
    }
    // Every one-byte change either is refused or reads as exactly what it says.
    const char replacements[] = {'0', '9', '-', '+', ':', '.', 'T', 'Z', ' ', '\0', '\xff'};
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (char r : replacements) {
            // Starts again from the intact text, so exactly one position is touched at a time.
            std::string text = good;
            text[i] = r;
            SCOPED_TRACE(text);
            const auto t = parseRoundTrip(text);
            // Refusal is a correct outcome here; only a text that reads is held to the stricter
            // check.
            if (!t) continue;
            // All fields are fixed width, so what reads must write back the same.
            EXPECT_EQ(formatRoundTrip(*t), text);
        }
    }
}

namespace {

// Deterministic bytes for the fuzz tables below: mt19937's output sequence is
// fixed by the standard, unlike the distributions built on it.
struct Bytes {
    std::mt19937 rng{20270101};
    // Gives 0 to n - 1, and n must not be 0 because of the division. The slight bias of the
    // remainder does not matter for test data.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); }
    char byte() {
        // Mostly the characters of the format itself, so mutations land near
        // valid text; now and then any byte at all.
        static constexpr std::string_view near = "0123456789-+:.TZ";
        // One draw in four takes any of the 256 byte values, the rest pick from the 16 format
        // characters.
        if (below(4) == 0) return static_cast<char>(below(256));
        return near[below(static_cast<std::uint32_t>(near.size()))];
    }
};

// One to four random edits: replace, insert, delete, cut the tail, or repeat
// a stretch of the text.
std::string mutate(std::string text, Bytes& b) {
    const std::uint32_t edits = 1 + b.below(4);
    for (std::uint32_t e = 0; e < edits; ++e) {
        const auto size = static_cast<std::uint32_t>(text.size());
        // The position may equal the size, which lets an insertion append. The edits that need an
        // existing character check for at < size and otherwise do nothing, so an edit can leave
        // the text unchanged.
        const std::uint32_t at = size ? b.below(size + 1) : 0;
        switch (b.below(5)) {
            case 0:
                if (at < size) text[at] = b.byte();
                break;
            case 1:
                text.insert(text.begin() + at, b.byte());
                break;
            case 2:
                if (at < size) text.erase(at, 1);
                break;
            case 3:
                text.resize(at);
                break;
            default:
                // substr copies the stretch before it is inserted, and stops at the end if fewer
                // characters remain. With "2027", position 1 and length 2, the result is "202027".
                if (at < size) text.insert(at, text.substr(at, 1 + b.below(8)));
                break;
        }
    }
    return text;
}

}  // namespace

TEST(DateFormat, RandomMomentsRoundTripExactly) {
    Bytes b;
    for (int i = 0; i < 20000; ++i) {
        // Any tick of the calendar, any whole-minute offset within +-14:00,
        // now and then a UTC value.
        const std::uint64_t wide = (static_cast<std::uint64_t>(b.rng()) << 32) | b.rng();
        // maxTicks is itself a valid value, so the divisor is one more.
        const auto ticks = static_cast<std::int64_t>(wide % (DateTime::maxTicks + 1));
        const bool utc = b.below(8) == 0;
        // The draw covers 0 to 1680, and taking off 840 gives -840 to +840 minutes, both ends
        // included. UTC values keep offset 0.
        const int offset = utc ? 0 : static_cast<int>(b.below(2 * 14 * 60 + 1)) - 14 * 60;
        const DateTime t =
            DateTime::fromTicks(ticks, offset, utc ? DateTime::Kind::Utc : DateTime::Kind::Local);
        const std::string text = formatRoundTrip(t);
        SCOPED_TRACE(text);
        // Date, time and seven fraction digits take 27 characters; "Z" adds one and a numeric
        // offset adds six.
        ASSERT_EQ(text.size(), utc ? 28u : 33u);
        std::string error;
        const auto back = parseRoundTrip(text, &error);
        // The ends of the calendar hold wall-clock readings whose instant
        // falls outside it; those are refused, everything else comes back.
        if (t.utcTicks() < 0 || t.utcTicks() > DateTime::maxTicks) {
            EXPECT_FALSE(back);
            continue;
        }
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->ticks(), t.ticks());
        EXPECT_EQ(back->offsetMinutes(), t.offsetMinutes());
        EXPECT_EQ(back->kind(), t.kind());
    }
}

TEST(DateFormat, MutatedAndRandomTextIsReadOrRefusedNeverMisread) {
    Bytes b;
    // The last two seeds have a short fraction or none, so edits also start from texts that are
    // valid but not in the full form.
    const std::string seeds[] = {
        "2027-01-01T23:59:30.1234567+01:00", "2028-02-29T00:00:00.0000000-09:30",
        "9999-12-31T23:59:59.9999999Z",      "0001-01-01T00:00:00.0000000+00:00",
        "2027-06-15T12:30:45.5+14:00",       "2027-06-15T12:30:45-12:00",
    };
    int accepted = 0;
    for (int i = 0; i < 60000; ++i) {
        std::string text;
        // One round in ten uses noise of 0 to 39 characters, the others mutate a seed.
        if (i % 10 == 9) {
            // Now and then plain noise of the format's length or so.
            text.resize(b.below(40));
            for (auto& c : text) c = b.byte();
        } else {
            text = mutate(seeds[b.below(std::size(seeds))], b);
        }
        // The text may hold NULs and unprintable bytes, which PrintToString escapes in the failure
        // message.
        SCOPED_TRACE(testing::PrintToString(text));
        std::string error;
        const auto t = parseRoundTrip(text, &error);
        if (!t) {
            EXPECT_FALSE(error.empty()) << "a refusal says why";
            continue;
        }
        ++accepted;
        // Whatever reads writes back in the full form and reads again as the
        // same moment, offset and kind.
        const std::string canonical = formatRoundTrip(*t);
        const auto again = parseRoundTrip(canonical);
        // Stops the test here, since the lines below dereference the result.
        ASSERT_TRUE(again);
        EXPECT_EQ(again->ticks(), t->ticks());
        EXPECT_EQ(again->offsetMinutes(), t->offsetMinutes());
        EXPECT_EQ(again->kind(), t->kind());
        // Only the format's own characters, and the date part unchanged.
        EXPECT_EQ(text.find_first_not_of("0123456789-+:.TZ"), std::string::npos);
        // The first 19 characters run up to the seconds and are the same width in both texts. What
        // follows may differ, as the fraction gets padded and -00:00 becomes +00:00.
        EXPECT_EQ(text.substr(0, 19), canonical.substr(0, 19));
    }
    // The table is only worth running if mutations sometimes stay valid.
    EXPECT_GT(accepted, 100);
}
