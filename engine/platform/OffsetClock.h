#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Clock.h"

namespace engine::platform {

// A clock that reads `start` when made and then runs with real time, for
// trying the game at a chosen moment (`--clock 2027-01-01T23:59:30` starts
// half a minute before midnight). The offset stays the one of `start`.
class OffsetClock : public Clock {
public:
    // Nanoseconds of a clock that only moves forward; by default the
    // machine's steady clock. Tests hand in their own.
    using Monotonic = std::function<std::int64_t()>;

    explicit OffsetClock(DateTime start, Monotonic monotonic = {});
    DateTime now() const override;

private:
    DateTime start_;
    Monotonic monotonic_;
    std::int64_t startNanos_;
};

// Reads the text of the --clock flag: an ISO local date and time such as
// "2027-01-01T23:59:30", with or without fraction and offset ("+01:00", "Z"),
// 'T' or a space between date and time, or a date alone (midnight). Without
// an offset the machine's time zone gives the offset of that wall-clock
// reading. Empty, with a message in `error`, when the text does not read.
std::optional<DateTime> parseClockFlag(std::string_view text, std::string* error = nullptr);

}  // namespace engine::platform
