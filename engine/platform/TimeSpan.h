#pragma once
#include <compare>
#include <cstdint>

namespace engine::platform {

// A signed duration in ticks of 100 ns, the resolution of DateTime. The
// arithmetic saturates at the ends of the range instead of overflowing, so a
// damaged saved value can never make the game's clock maths undefined.
class TimeSpan {
public:
    static constexpr std::int64_t ticksPerMillisecond = 10'000;
    static constexpr std::int64_t ticksPerSecond = 10'000'000;
    static constexpr std::int64_t ticksPerMinute = 60 * ticksPerSecond;
    static constexpr std::int64_t ticksPerHour = 60 * ticksPerMinute;
    static constexpr std::int64_t ticksPerDay = 24 * ticksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
    // Hours, minutes and seconds may each be negative or out of their usual range.
    static TimeSpan fromParts(std::int64_t days, std::int64_t hours, std::int64_t minutes,
                              std::int64_t seconds, std::int64_t milliseconds = 0);
    // Rounded to the nearest tick; NaN gives zero, values past the range saturate.
    static TimeSpan fromDays(double days);
    static TimeSpan fromHours(double hours);
    static TimeSpan fromMinutes(double minutes);
    static TimeSpan fromSeconds(double seconds);
    static TimeSpan fromMilliseconds(double milliseconds);

    constexpr std::int64_t ticks() const { return ticks_; }

    // The components, truncated toward zero and carrying the span's sign:
    // -1 h 30 min has hours() == -1 and minutes() == -30.
    std::int64_t days() const { return ticks_ / ticksPerDay; }
    int hours() const { return static_cast<int>(ticks_ / ticksPerHour % 24); }
    int minutes() const { return static_cast<int>(ticks_ / ticksPerMinute % 60); }
    int seconds() const { return static_cast<int>(ticks_ / ticksPerSecond % 60); }
    int milliseconds() const { return static_cast<int>(ticks_ / ticksPerMillisecond % 1000); }

    double totalDays() const { return static_cast<double>(ticks_) / ticksPerDay; }
    double totalHours() const { return static_cast<double>(ticks_) / ticksPerHour; }
    double totalMinutes() const { return static_cast<double>(ticks_) / ticksPerMinute; }
    double totalSeconds() const { return static_cast<double>(ticks_) / ticksPerSecond; }
    double totalMilliseconds() const { return static_cast<double>(ticks_) / ticksPerMillisecond; }

    TimeSpan operator-() const;
    TimeSpan& operator+=(TimeSpan other);
    TimeSpan& operator-=(TimeSpan other);
    friend TimeSpan operator+(TimeSpan a, TimeSpan b) { return a += b; }
    friend TimeSpan operator-(TimeSpan a, TimeSpan b) { return a -= b; }

    friend constexpr bool operator==(TimeSpan, TimeSpan) = default;
    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;

private:
    std::int64_t ticks_ = 0;
};

// Saturating tick arithmetic shared with DateTime.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);
std::int64_t saturatingSub(std::int64_t a, std::int64_t b);

}  // namespace engine::platform
