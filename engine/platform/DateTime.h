#pragma once
#include <compare>
#include <cstdint>
#include <optional>

#include "engine/platform/TimeSpan.h"

namespace engine::platform {

// A moment as a person reads it on a clock: the local calendar date and time
// of day, in ticks of 100 ns since 0001-01-01T00:00:00, together with that
// clock's offset from UTC. Years 1 to 9999 of the proleptic Gregorian calendar.
//
// Comparison and difference use the instant (the UTC moment), so two values
// written in different offsets still compare correctly; with equal offsets
// this is the same as comparing the wall-clock readings.
class DateTime {
public:
    // Local values print their offset ("+01:00"), UTC ones print "Z".
    enum class Kind : std::uint8_t { Local, Utc };

    static constexpr std::int64_t maxTicks =
        3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999
    static constexpr int maxOffsetMinutes = 14 * 60;

    // 0001-01-01T00:00:00+00:00.
    constexpr DateTime() = default;

    // Empty when a field is out of range (month 13, Feb 30, hour 24, an offset
    // beyond +-14:00, a fraction outside 0..9999999 ticks).
    static std::optional<DateTime> fromParts(int year, int month, int day, int hour, int minute,
                                             int second, std::int64_t fractionTicks = 0,
                                             int offsetMinutes = 0, Kind kind = Kind::Local);
    // Wall-clock ticks, clamped to the calendar's range; the offset is clamped
    // to +-14:00 and forced to 0 for UTC values.
    static DateTime fromTicks(std::int64_t ticks, int offsetMinutes = 0, Kind kind = Kind::Local);

    std::int64_t ticks() const { return ticks_; }
    int offsetMinutes() const { return offsetMinutes_; }
    Kind kind() const { return kind_; }
    // Ticks of the same instant on a UTC clock (may fall a few hours outside
    // the wall-clock range at the very ends of the calendar).
    std::int64_t utcTicks() const;

    int year() const;
    int month() const;  // 1..12
    int day() const;    // 1..31
    int hour() const;   // 0..23
    int minute() const;
    int second() const;
    int millisecond() const;
    std::int64_t fractionTicks() const;  // 0..9'999'999 within the second
    int dayOfWeek() const;               // 0 = Sunday .. 6 = Saturday
    int dayOfYear() const;               // 1..366
    TimeSpan timeOfDay() const;

    // The same instant read on a clock with another offset (a Local value).
    DateTime toOffset(int offsetMinutes) const;

    // Moves the wall clock; the offset stays. Saturates at the calendar's ends.
    DateTime& operator+=(TimeSpan span);
    DateTime& operator-=(TimeSpan span);
    friend DateTime operator+(DateTime t, TimeSpan s) { return t += s; }
    friend DateTime operator-(DateTime t, TimeSpan s) { return t -= s; }
    // From b to a, between the instants.
    friend TimeSpan operator-(const DateTime& a, const DateTime& b);

    friend bool operator==(const DateTime& a, const DateTime& b) {
        return a.utcTicks() == b.utcTicks();
    }
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) {
        return a.utcTicks() <=> b.utcTicks();
    }

    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);  // 0 for a month outside 1..12

private:
    std::int64_t ticks_ = 0;
    std::int16_t offsetMinutes_ = 0;
    Kind kind_ = Kind::Local;
};

}  // namespace engine::platform
