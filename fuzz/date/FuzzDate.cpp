// The "O" round-trip date form and the looser command-line form: any text
// either reads or is refused with a message, and what reads writes back as
// text that reads as the same moment. The calendar sums on what was read
// (another offset, a span added) stay inside the calendar.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/Require.h"
#include "engine/platform/DateFormat.h"

using engine::platform::DateTime;
using engine::platform::TimeSpan;

using fuzz::require;

namespace {

void checkRead(const DateTime& t, std::int64_t spanTicks, int offset) {
    std::string text = engine::platform::formatRoundTrip(t);
    std::string error;
    auto back = engine::platform::parseRoundTrip(text, &error);
    require(back.has_value(), "a written date does not read back");
    require(*back == t && back->ticks() == t.ticks() && back->offsetMinutes() == t.offsetMinutes() &&
                back->kind() == t.kind(),
            "a written date reads back as another");
    // Every field of the calendar lies in its range.
    require(t.year() >= 1 && t.year() <= 9999 && t.month() >= 1 && t.month() <= 12 &&
                t.day() >= 1 && t.day() <= DateTime::daysInMonth(t.year(), t.month()) &&
                t.dayOfWeek() >= 0 && t.dayOfWeek() <= 6 && t.dayOfYear() >= 1 &&
                t.dayOfYear() <= 366,
            "a field out of its range");
    DateTime moved = t + TimeSpan(spanTicks);
    require(moved.ticks() >= 0 && moved.ticks() <= DateTime::maxTicks, "a sum left the calendar");
    (void)engine::platform::formatRoundTrip(moved);
    (void)(moved - t).totalSeconds();
    DateTime other = t.toOffset(offset % (DateTime::maxOffsetMinutes + 1));
    (void)engine::platform::formatRoundTrip(other);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first 10 bytes, when there are that many, choose a span and an
    // offset for the sums; the text is all of it, so plain dates in the
    // corpus read as they are.
    std::int64_t span = 0;
    std::int16_t offset = 0;
    if (size >= 10) {
        std::memcpy(&span, data, 8);
        std::memcpy(&offset, data + 8, 2);
    }
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto t = engine::platform::parseRoundTrip(text, &error)) {
        checkRead(*t, span, offset);
    } else {
        require(!error.empty(), "a refused date without a message");
    }
    bool offsetGiven = false;
    error.clear();
    if (auto t = engine::platform::parseIsoDateTime(text, &offsetGiven, &error)) {
        checkRead(*t, span, offset);
    } else {
        require(!error.empty(), "a refused date without a message");
    }
    return 0;
}
