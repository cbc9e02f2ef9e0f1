/*
 * Turns readings of a monotonic source into a DateTime that runs on from a given moment, and
 * parses the text that names that moment.
 */
#include "engine/platform/OffsetClock.h"

#include <chrono>
#include <utility>

#include "engine/platform/DateFormat.h"
#include "engine/platform/SystemClock.h"

namespace engine::platform {

OffsetClock::OffsetClock(DateTime start, Monotonic monotonic)
    : start_(start), monotonic_(std::move(monotonic)) {
    if (!monotonic_) {
        monotonic_ = [] {
            return static_cast<std::int64_t>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count());
        };
    }
    startNanos_ = monotonic_();
}

DateTime OffsetClock::now() const {
    const std::int64_t elapsed = monotonic_() - startNanos_;
    // Nanoseconds become units of 100 ns: 1,500,000,000 elapsed gives 15,000,000 units, or 1.5 s.
    return start_ + TimeSpan{elapsed / 100};
}

std::optional<DateTime> parseClockFlag(std::string_view text, std::string* error) {
    bool offsetGiven = false;
    auto t = parseIsoDateTime(text, &offsetGiven, error);
    if (!t || offsetGiven) return t;
    // Keeps the ticks, and so the wall-clock reading, and only attaches the machine's offset.
    return DateTime::fromTicks(t->ticks(), SystemClock::localOffsetAt(*t));
}

}  // namespace engine::platform
