#pragma once
// Number texts in the C locale, whatever locale Qt or the user set: NMEA, exports, configuration
// files, KML and reports all read and write "." decimals.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Integer division rounded toward minus infinity (whole days or minutes before an epoch).
constexpr int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// printf-style formatting in the C locale ("%d", "%.6f", "%02d:%02d", ...).
std::string cformat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The whole text (surrounding blanks allowed) as a number; nullopt when anything else is in it.
std::optional<double> parseDouble(std::string_view text);
std::optional<int64_t> parseInt(std::string_view text);

// Like the C library's atof/atoi in the C locale: the longest leading number, 0 when there is none.
double leadingDouble(std::string_view text);
int64_t leadingInt(std::string_view text);

// "ddmm.mmmm" (or "dddmm.mmmm") texts of NMEA to degrees and back. Parsing fails on anything but
// digits and one point, on minutes >= 60, and on an empty text.
std::optional<double> parseDegreesMinutes(std::string_view text);
// `degreeDigits` 2 for latitude, 3 for longitude; the sign is dropped (hemisphere letters carry it).
std::string formatDegreesMinutes(double degrees, int degreeDigits, int minuteDecimals);

}  // namespace platform
