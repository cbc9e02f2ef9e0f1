#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/DateTime.h"

namespace engine::platform {

// The ISO 8601 round-trip form "O", which the daily-reward calendar keeps in
// the store: "2027-01-01T23:59:30.0000000+01:00" for a local time (seven
// fractional digits, the offset as +hh:mm or -hh:mm) and
// "2027-01-01T23:59:30.0000000Z" for a UTC one. Independent of any locale.
std::string formatRoundTrip(const DateTime& t);

// Reads what formatRoundTrip writes, and the same with 0 to 7 fractional
// digits. The offset (or Z) is required. Anything else - a bad digit, a field
// out of range, Feb 30, a missing part, trailing text - gives an empty result
// and, when `error` is given, a message naming the column and the problem.
std::optional<DateTime> parseRoundTrip(std::string_view text, std::string* error = nullptr);

// The looser form people type on a command line: the date alone, or date and
// time separated by 'T' or a space, with optional fraction and optional
// offset. Without an offset the value has no offset of its own: the result
// then carries `*offsetGiven == false` and offset 0, and the caller decides
// which offset applies (see parseClockFlag).
std::optional<DateTime> parseIsoDateTime(std::string_view text, bool* offsetGiven,
                                         std::string* error = nullptr);

}  // namespace engine::platform
