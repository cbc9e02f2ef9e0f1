/*
 * Builds durations from parts or fractional units and does their arithmetic, clamping at the
 * 64-bit limits. Whole-number parts go through the saturating integer helpers, and doubles go
 * through fromScaled.
 */
#include "engine/platform/TimeSpan.h"

#include <cmath>
#include <limits>

namespace engine::platform {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::int64_t saturatingMul(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // A product that overflows has no zero factor, so the signs alone tell which end was passed.
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? kMin : kMax;
    return r;
}

TimeSpan fromScaled(double value, double ticksPerUnit) {
    if (std::isnan(value)) return TimeSpan{};
    const double ticks = std::round(value * ticksPerUnit);
    // 2^63 is exactly representable; anything at or past it saturates.
    if (ticks >= 9223372036854775807.0) return TimeSpan{kMax};
    // Clamping comes before the cast, because converting an out-of-range double to an integer is
    // undefined. Infinities end at the limits too.
    if (ticks <= -9223372036854775808.0) return TimeSpan{kMin};
    return TimeSpan{static_cast<std::int64_t>(ticks)};
}

}  // namespace

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // A sum overflows only when both operands have the same sign, so b's sign is enough.
    if (__builtin_add_overflow(a, b, &r)) return b < 0 ? kMin : kMax;
    return r;
}

std::int64_t saturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // A difference overflows only when the signs differ, so a negative b means the result was too
    // large.
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMax : kMin;
    return r;
}

TimeSpan TimeSpan::fromParts(std::int64_t days, std::int64_t hours, std::int64_t minutes,
                             std::int64_t seconds, std::int64_t milliseconds) {
    std::int64_t t = saturatingMul(days, ticksPerDay);
    // Parts may offset each other: 1 hour and -30 minutes give 36'000'000'000 - 18'000'000'000 =
    // 18'000'000'000 ticks.
    t = saturatingAdd(t, saturatingMul(hours, ticksPerHour));
    t = saturatingAdd(t, saturatingMul(minutes, ticksPerMinute));
    t = saturatingAdd(t, saturatingMul(seconds, ticksPerSecond));
    t = saturatingAdd(t, saturatingMul(milliseconds, ticksPerMillisecond));
    return TimeSpan{t};
}

TimeSpan TimeSpan::fromDays(double days) { return fromScaled(days, ticksPerDay); }
TimeSpan TimeSpan::fromHours(double hours) { return fromScaled(hours, ticksPerHour); }
TimeSpan TimeSpan::fromMinutes(double minutes) { return fromScaled(minutes, ticksPerMinute); }
TimeSpan TimeSpan::fromSeconds(double seconds) { return fromScaled(seconds, ticksPerSecond); }
TimeSpan TimeSpan::fromMilliseconds(double ms) { return fromScaled(ms, ticksPerMillisecond); }

// kMin has no positive counterpart, so its negation is clamped to kMax.
TimeSpan TimeSpan::operator-() const { return TimeSpan{ticks_ == kMin ? kMax : -ticks_}; }

TimeSpan& TimeSpan::operator+=(TimeSpan other) {
    ticks_ = saturatingAdd(ticks_, other.ticks_);
    return *this;
}

TimeSpan& TimeSpan::operator-=(TimeSpan other) {
    // Adding -other would be one tick off for kMin, whose negation is clamped.
    ticks_ = saturatingSub(ticks_, other.ticks_);
    return *this;
}

}  // namespace engine::platform
