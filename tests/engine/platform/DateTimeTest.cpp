/*
 * Checks calendar fields, range checks, span arithmetic and comparison of DateTime and TimeSpan.
 * Most tests build their values through at(), which reports invalid fields as a failure, and
 * compare the outcome with expectFields(). Fields are wall-clock readings at the value's own
 * offset, while equality, order and differences go by the instant. The last test covers the
 * limits, where results are clamped and do not wrap around.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>

#include "engine/platform/DateFormat.h"
#include "engine/platform/DateTime.h"

namespace engine::platform {
// Readable failure messages.
void PrintTo(const DateTime& t, std::ostream* os) { *os << formatRoundTrip(t); }
// GoogleTest finds PrintTo through the namespace of the argument's type, so both overloads have to
// be declared in this one.
void PrintTo(const TimeSpan& s, std::ostream* os) { *os << s.ticks() << " ticks"; }
}  // namespace engine::platform

using engine::platform::DateTime;
using engine::platform::TimeSpan;

namespace {

// Builds a value with no fraction and the default kind.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int offset = 0) {
    auto t = DateTime::fromParts(y, mo, d, h, mi, s, 0, offset);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. The fallback below then avoids reading an empty optional.
    EXPECT_TRUE(t.has_value()) << y << "-" << mo << "-" << d;
    return t.value_or(DateTime{});
}

// An aggregate, so that table rows can list a date and time in plain braces.
struct Fields {
    int year, month, day, hour, minute, second;
};

void expectFields(const DateTime& t, const Fields& f) {
    EXPECT_EQ(t.year(), f.year);
    EXPECT_EQ(t.month(), f.month);
    EXPECT_EQ(t.day(), f.day);
    EXPECT_EQ(t.hour(), f.hour);
    EXPECT_EQ(t.minute(), f.minute);
    EXPECT_EQ(t.second(), f.second);
}

}  // namespace

// Monday counts as 1, and the day of the year starts at 1. February 29 of 2000 and March 1 of 2100
// are both day 60: 31 + 29 in the leap year, 31 + 28 + 1 in the common one.
TEST(DateTime, FieldsAndWeekdaysOfKnownDates) {
    struct Case {
        Fields f;
        int dayOfWeek, dayOfYear;
    };
    const Case cases[] = {
        {{1, 1, 1, 0, 0, 0}, 1, 1},            // the calendar's first day, a Monday
        {{1970, 1, 1, 0, 0, 0}, 4, 1},         // a Thursday
        {{2000, 2, 29, 12, 30, 15}, 2, 60},    // leap day of a leap century
        {{2024, 12, 31, 23, 59, 59}, 2, 366},  // last day of a leap year
        {{2027, 1, 1, 23, 59, 30}, 5, 1},      // a Friday
        {{2100, 3, 1, 0, 0, 0}, 1, 60},        // 2100 is not a leap year
        {{9999, 12, 31, 23, 59, 59}, 5, 365},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f.year << "-" << c.f.month << "-" << c.f.day);
        const DateTime t = at(c.f.year, c.f.month, c.f.day, c.f.hour, c.f.minute, c.f.second);
        expectFields(t, c.f);
        EXPECT_EQ(t.dayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(t.dayOfYear(), c.dayOfYear);
    }
}

// Each row puts one field out of range and leaves the rest valid. A fraction of 10,000,000 is
// refused and not carried into the seconds, and 841 minutes is one past the largest offset.
TEST(DateTime, RejectsFieldsOutOfRange) {
    struct Case {
        const char* name;
        int y, mo, d, h, mi, s;
        std::int64_t fraction;
        int offset;
    };
    const Case cases[] = {
        {"year 0", 0, 1, 1, 0, 0, 0, 0, 0},
        {"year 10000", 10000, 1, 1, 0, 0, 0, 0, 0},
        {"month 13", 2027, 13, 1, 0, 0, 0, 0, 0},
        {"Feb 29 outside a leap year", 2027, 2, 29, 0, 0, 0, 0, 0},
        {"Feb 29 of 1900", 1900, 2, 29, 0, 0, 0, 0, 0},
        {"April 31", 2027, 4, 31, 0, 0, 0, 0, 0},
        {"hour 24", 2027, 1, 1, 24, 0, 0, 0, 0},
        {"second 60", 2027, 1, 1, 0, 0, 60, 0, 0},
        {"a whole second of fraction", 2027, 1, 1, 0, 0, 0, 10'000'000, 0},
        {"offset past +14:00", 2027, 1, 1, 0, 0, 0, 0, 14 * 60 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DateTime::fromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, c.fraction, c.offset));
    }
    // A UTC value must have offset 0, so 60 is refused here although it is valid for the default
    // kind.
    EXPECT_FALSE(DateTime::fromParts(2027, 1, 1, 0, 0, 0, 0, 60, DateTime::Kind::Utc));
}

// Each row is checked three ways: start plus span, end minus start, and end minus span. In the
// last row 365 days lead to June 14 and not June 15, because February 29 of 2028 lies between.
TEST(DateTime, AddingASpanCrossesDayMonthAndYearBoundaries) {
    struct Case {
        const char* name;
        Fields from;
        TimeSpan span;
        Fields to;
    };
    const Case cases[] = {
        {"half a minute to midnight",
         {2027, 1, 1, 23, 59, 30},
         TimeSpan::fromSeconds(30),
         {2027, 1, 2, 0, 0, 0}},
        {"end of January",
         {2027, 1, 31, 12, 0, 0},
         TimeSpan::fromHours(24),
         {2027, 2, 1, 12, 0, 0}},
        {"Feb 28 of a common year",
         {2027, 2, 28, 23, 0, 0},
         TimeSpan::fromHours(1),
         {2027, 3, 1, 0, 0, 0}},
        {"Feb 28 of a leap year",
         {2028, 2, 28, 23, 0, 0},
         TimeSpan::fromHours(1),
         {2028, 2, 29, 0, 0, 0}},
        {"new year's eve",
         {2027, 12, 31, 23, 59, 59},
         TimeSpan::fromSeconds(1),
         {2028, 1, 1, 0, 0, 0}},
        {"48 hours over a year end",
         {2027, 12, 31, 6, 0, 0},
         TimeSpan::fromHours(48),
         {2028, 1, 2, 6, 0, 0}},
        {"back over a year end",
         {2028, 1, 1, 0, 0, 0},
         TimeSpan::fromSeconds(-1),
         {2027, 12, 31, 23, 59, 59}},
        {"back over March 1 of a leap year",
         {2028, 3, 1, 0, 30, 0},
         -TimeSpan::fromHours(1),
         {2028, 2, 29, 23, 30, 0}},
        {"a common year of days",
         {2027, 6, 15, 8, 0, 0},
         TimeSpan::fromDays(365),
         {2028, 6, 14, 8, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A nonzero offset shows that adding a span keeps it and carries at local midnight, not at
        // UTC midnight.
        const DateTime from = at(c.from.year, c.from.month, c.from.day, c.from.hour, c.from.minute,
                                 c.from.second, 60);
        const DateTime to = from + c.span;
        expectFields(to, c.to);
        EXPECT_EQ(to.offsetMinutes(), 60);
        EXPECT_EQ(to - from, c.span);
        EXPECT_EQ(to - c.span, from);
    }
}

// Totals express the whole span in one unit, while components are what remains after the larger
// units. 47:59:59 has a total of almost 48 hours, but its parts are 1 day, 23 hours, 59 minutes
// and 59 seconds. For a negative span the sign goes into the parts: an hour back is 0 days and -1
// hours.
TEST(DateTime, DifferenceGivesTotalsAndSignedComponents) {
    const DateTime claim = at(2027, 1, 1, 14, 0, 0);
    struct Case {
        const char* name;
        DateTime later;
        // The total as a fraction, from which the expected minutes, seconds and days are derived;
        // h below is the component.
        double hours;
        std::int64_t days;
        int h, m, s;
    };
    const Case cases[] = {
        {"23 h 59 min", at(2027, 1, 2, 13, 59, 0), 23.0 + 59.0 / 60.0, 0, 23, 59, 0},
        {"exactly a day", at(2027, 1, 2, 14, 0, 0), 24.0, 1, 0, 0, 0},
        {"47 h 59 min 59 s", at(2027, 1, 3, 13, 59, 59), 47.0 + 59.0 / 60 + 59.0 / 3600, 1, 23, 59,
         59},
        {"an hour back", at(2027, 1, 1, 13, 0, 0), -1.0, 0, -1, 0, 0},
        {"across February", at(2027, 3, 1, 14, 0, 0), 59 * 24.0, 59, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeSpan d = c.later - claim;
        // These comparisons allow for rounding in the last few bits, since fractions such as 59/60
        // are not exact in binary.
        EXPECT_DOUBLE_EQ(d.totalHours(), c.hours);
        EXPECT_DOUBLE_EQ(d.totalMinutes(), c.hours * 60);
        EXPECT_DOUBLE_EQ(d.totalSeconds(), c.hours * 3600);
        EXPECT_DOUBLE_EQ(d.totalDays(), c.hours / 24);
        EXPECT_EQ(d.days(), c.days);
        EXPECT_EQ(d.hours(), c.h);
        EXPECT_EQ(d.minutes(), c.m);
        EXPECT_EQ(d.seconds(), c.s);
    }
}

TEST(DateTime, ComparesInstantsAcrossOffsets) {
    const DateTime berlin = at(2027, 1, 1, 13, 0, 0, 60);
    const DateTime london = at(2027, 1, 1, 12, 0, 0, 0);
    const DateTime newYork = at(2027, 1, 1, 6, 30, 0, -5 * 60);  // 11:30 UTC
    // 13:00 at +01:00 and 12:00 at +00:00 are the same instant, so they compare equal despite
    // different fields.
    EXPECT_EQ(berlin, london);
    EXPECT_LT(newYork, london);
    EXPECT_EQ((london - newYork).totalMinutes(), 30.0);
    // Only the reading changes: 11:30 UTC shows as 12:30 at +01:00, and the value still equals the
    // one it came from.
    const DateTime moved = newYork.toOffset(60);
    EXPECT_EQ(moved, newYork);
    expectFields(moved, {2027, 1, 1, 12, 30, 0});
}

// Dates stop at tick 0 and maxTicks, spans at the limits of a 64-bit integer.
TEST(DateTime, ArithmeticSaturatesAtTheCalendarsEnds) {
    const DateTime last = at(9999, 12, 31, 23, 0, 0);
    EXPECT_EQ((last + TimeSpan::fromDays(10)).ticks(), DateTime::maxTicks);
    // The plain sum would overflow a signed 64-bit integer, which is undefined behaviour, so the
    // limit has to be applied without computing it.
    EXPECT_EQ((last + TimeSpan{INT64_MAX}).ticks(), DateTime::maxTicks);
    EXPECT_EQ((at(1, 1, 1) - TimeSpan::fromSeconds(1)).ticks(), 0);
    EXPECT_EQ((at(1, 1, 1) + TimeSpan{INT64_MIN}).ticks(), 0);
    EXPECT_EQ(TimeSpan{INT64_MAX} + TimeSpan{1}, TimeSpan{INT64_MAX});
    // The negation of INT64_MIN does not fit in 64 bits and becomes the largest span.
    EXPECT_EQ(-TimeSpan{INT64_MIN}, TimeSpan{INT64_MAX});
    EXPECT_EQ(TimeSpan::fromHours(1e300), TimeSpan{INT64_MAX});
    // NaN has no nearest limit to clamp to, and gives the zero span.
    EXPECT_EQ(TimeSpan::fromHours(std::nan("")), TimeSpan{});
    EXPECT_EQ(TimeSpan::fromParts(INT64_MAX, 0, 0, 0), TimeSpan{INT64_MAX});
}
