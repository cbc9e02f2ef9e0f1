/*
 * Does the calendar arithmetic for DateTime, whose state is a count of wall-clock ticks, an offset
 * and a kind. fromParts() turns a date into a day number and adds the time of day; the getters
 * divide the ticks back into days and a remainder. The offset plays no part in those readings, but
 * utcTicks() subtracts it to find the instant, which differences and toOffset() build on.
 * fromParts() refuses bad input, while fromTicks(), += and -= clamp.
 */
#include "engine/platform/DateTime.h"

#include <algorithm>

namespace engine::platform {

namespace {

// Days since 0001-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil, shifted from the 1970 epoch to year 1).
std::int64_t dayNumber(int y, int m, int d) {
    // Years run from March here, which puts the leap day last, so January and February count with
    // the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // From March, month lengths repeat in groups of five totalling 153 days, so (153 * m + 2) / 5
    // is the days before month m: 31 for April (1), 61 for May (2).
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The two constants net to -306, the days from 0000-03-01 to 0001-01-01, which makes
    // 0001-01-01 day 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 719162;
}

struct Civil {
    int year, month, day;
};

Civil civilFromDayNumber(std::int64_t n) {
    const std::int64_t z = n - 719162 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. Without that, day 1460, the leap day closing
    // the first four years, would land in year 4 and not year 3.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400) + (m <= 2);
    return {y, m, d};
}

}  // namespace

bool DateTime::isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DateTime::daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

std::optional<DateTime> DateTime::fromParts(int year, int month, int day, int hour, int minute,
                                            int second, std::int64_t fractionTicks,
                                            int offsetMinutes, Kind kind) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    if (fractionTicks < 0 || fractionTicks >= TimeSpan::ticksPerSecond) return std::nullopt;
    if (offsetMinutes < -maxOffsetMinutes || offsetMinutes > maxOffsetMinutes) return std::nullopt;
    if (kind == Kind::Utc && offsetMinutes != 0) return std::nullopt;
    DateTime t;
    t.ticks_ = dayNumber(year, month, day) * TimeSpan::ticksPerDay + hour * TimeSpan::ticksPerHour +
               minute * TimeSpan::ticksPerMinute + second * TimeSpan::ticksPerSecond +
               fractionTicks;
    t.offsetMinutes_ = static_cast<std::int16_t>(offsetMinutes);
    t.kind_ = kind;
    return t;
}

DateTime DateTime::fromTicks(std::int64_t ticks, int offsetMinutes, Kind kind) {
    DateTime t;
    // Keeps the day number within years 1 to 9999 for the getters.
    t.ticks_ = std::clamp<std::int64_t>(ticks, 0, maxTicks);
    t.kind_ = kind;
    t.offsetMinutes_ = kind == Kind::Utc ? 0
                                         : static_cast<std::int16_t>(std::clamp(
                                               offsetMinutes, -maxOffsetMinutes, maxOffsetMinutes));
    return t;
}

std::int64_t DateTime::utcTicks() const {
    return ticks_ - static_cast<std::int64_t>(offsetMinutes_) * TimeSpan::ticksPerMinute;
}

int DateTime::year() const { return civilFromDayNumber(ticks_ / TimeSpan::ticksPerDay).year; }
int DateTime::month() const { return civilFromDayNumber(ticks_ / TimeSpan::ticksPerDay).month; }
int DateTime::day() const { return civilFromDayNumber(ticks_ / TimeSpan::ticksPerDay).day; }
int DateTime::hour() const { return timeOfDay().hours(); }
int DateTime::minute() const { return timeOfDay().minutes(); }
int DateTime::second() const { return timeOfDay().seconds(); }
int DateTime::millisecond() const { return timeOfDay().milliseconds(); }
std::int64_t DateTime::fractionTicks() const { return ticks_ % TimeSpan::ticksPerSecond; }
// 0001-01-01 was a Monday.
int DateTime::dayOfWeek() const {
    // Day 0 must give 1, Monday, hence the + 1.
    return static_cast<int>((ticks_ / TimeSpan::ticksPerDay + 1) % 7);
}

int DateTime::dayOfYear() const {
    const std::int64_t n = ticks_ / TimeSpan::ticksPerDay;
    return static_cast<int>(n - dayNumber(civilFromDayNumber(n).year, 1, 1)) + 1;
}

TimeSpan DateTime::timeOfDay() const { return TimeSpan{ticks_ % TimeSpan::ticksPerDay}; }

DateTime DateTime::toOffset(int offsetMinutes) const {
    offsetMinutes = std::clamp(offsetMinutes, -maxOffsetMinutes, maxOffsetMinutes);
    return fromTicks(
        utcTicks() + static_cast<std::int64_t>(offsetMinutes) * TimeSpan::ticksPerMinute,
        offsetMinutes, Kind::Local);
}

DateTime& DateTime::operator+=(TimeSpan span) {
    // The sum must saturate before the clamp, because a very large span would overflow 64 bits
    // first.
    ticks_ = std::clamp<std::int64_t>(saturatingAdd(ticks_, span.ticks()), 0, maxTicks);
    return *this;
}

DateTime& DateTime::operator-=(TimeSpan span) {
    ticks_ = std::clamp<std::int64_t>(saturatingSub(ticks_, span.ticks()), 0, maxTicks);
    return *this;
}

TimeSpan operator-(const DateTime& a, const DateTime& b) {
    // Equal readings can differ: 12:00+01:00 minus 12:00+00:00 is minus one hour.
    return TimeSpan{a.utcTicks() - b.utcTicks()};
}

}  // namespace engine::platform
