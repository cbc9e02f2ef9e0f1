#pragma once
#include <string>
#include <string_view>

namespace engine::platform {

// Numbers as the player's culture writes them on screen. Only the decimal
// separator varies ("12.5" or "12,5"); there is no digit grouping. The
// culture comes from the environment (LC_ALL, then LC_NUMERIC, then LANG),
// read without setlocale, so the process locale - and with it scene parsing
// and every C++ stream - stays the classic "C" one.

// '.' or ',' for a POSIX locale name such as "de_DE.UTF-8", "pt_BR", "fr",
// "sr_RS@latin". "C", "POSIX", empty and unreadable names give '.'.
char decimalSeparatorFor(std::string_view localeName);
// The first non-empty of LC_ALL, LC_NUMERIC, LANG; empty when none is set.
std::string cultureLocaleName();
char cultureDecimalSeparator();

// The general number format: the shortest text that reads back as the same
// value. Fixed notation from 0.0001 up to 15 integer digits (7 for float,
// more when the value's own digits need them), otherwise "1.5E+20" or
// "1E-05"; "NaN", "Infinity", "-Infinity"; negative zero is "-0".
// The one-argument forms use the culture's separator.
std::string formatGeneral(double value);
std::string formatGeneral(float value);
std::string formatGeneral(double value, char decimalSeparator);
std::string formatGeneral(float value, char decimalSeparator);

// Rounds to `digits` decimal places (0..15) the way the displayed level
// times are rounded: scaled, rounded half to even, scaled back, so 0.125
// gives 0.12 and 0.375 gives 0.38. Values of 1E+16 or more, NaN and the
// infinities come back unchanged.
double roundHalfEven(double value, int digits);

// An integer with at least `digits` digits, zero-padded after the sign:
// formatDigits(7, 2) == "07", formatDigits(-5, 2) == "-05", formatDigits(123, 2) == "123".
std::string formatDigits(long long value, int digits);
// The "{0:D2}" of countdown texts.
inline std::string formatD2(long long value) { return formatDigits(value, 2); }

}  // namespace engine::platform
