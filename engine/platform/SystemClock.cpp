/*
 * Reads the system clock and expresses it as DateTime ticks with the zone's UTC offset in whole
 * minutes. now() goes from UTC to local time; localOffsetAt goes the other way, from a wall-clock
 * reading to the offset that applied then.
 */
#include "engine/platform/SystemClock.h"

#include <ctime>

namespace engine::platform {

namespace {

constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks

}  // namespace

DateTime SystemClock::now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    const time_t seconds = ts.tv_sec;
    if (!localtime_r(&seconds, &local)) {
        // No usable time zone: show UTC rather than stop.
        return DateTime::fromTicks(kUnixEpochTicks + ts.tv_sec * TimeSpan::ticksPerSecond +
                                   ts.tv_nsec / 100);
    }
    // Whole minutes: the offsets with seconds belong to the nineteenth century.
    const int offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    const std::int64_t utc = kUnixEpochTicks +
                             static_cast<std::int64_t>(ts.tv_sec) * TimeSpan::ticksPerSecond +
                             ts.tv_nsec / 100;
    // The ticks hold local time, so the offset is added to them as well as passed along: at UTC+2
    // that is 120 minutes.
    return DateTime::fromTicks(utc + offsetMinutes * TimeSpan::ticksPerMinute, offsetMinutes);
}

int SystemClock::localOffsetAt(const DateTime& local) {
    std::tm tm{};
    tm.tm_year = local.year() - 1900;
    tm.tm_mon = local.month() - 1;
    tm.tm_mday = local.day();
    tm.tm_hour = local.hour();
    tm.tm_min = local.minute();
    tm.tm_sec = local.second();
    // A negative value lets mktime decide from the zone's rules whether daylight saving applies.
    tm.tm_isdst = -1;
    if (mktime(&tm) == static_cast<time_t>(-1) && tm.tm_gmtoff == 0) return 0;
    return static_cast<int>(tm.tm_gmtoff / 60);
}

}  // namespace engine::platform
