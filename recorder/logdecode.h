#pragma once
// Decoding of a downloaded recorder log into the temporary point file: the packed word stream of
// a SiRF logger and the 24-byte records of a u-blox logger. Each fix's position comes from X, Y, Z
// on WGS 84 and its UTC date and time from the GPS week and time of week; a record's courses are
// the bearing to the next fix, so each record is written once the next fix is known.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/core/result.h"
#include "recorder/ctrackapi.h"
#include "recorder/gpstime.h"

namespace recorder {

// The message and caption a download shows when the temporary file cannot be made.
inline constexpr std::string_view kDecodeFailedText =
    "Failed to create file.  Please enter a different path to download again.";
inline constexpr std::string_view kDecodeFailedCaption = "Error";

int32_t SignExtend32(uint32_t v);
int32_t SignExtend16(uint32_t v);
int32_t SignExtend10(uint32_t v);
int32_t SignExtend5(uint32_t v);

// Date and time fields of a fix; the year counts from 2000 (year - 2000).
struct GpsDate {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
// `field`: how the log stores the week (SiRF a 10-bit counter, UBX the full week).
GpsDate GpsWeekToDate(uint32_t week, uint32_t timeOfWeek, int64_t referenceDays = todayDays(),
                      WeekField field = WeekField::TenBit);

// "QRVmmddyy.tmp" in `folder` for the given computer date.
std::filesystem::path downloadTempPath(const std::filesystem::path& folder, const platform::CivilDate& today);

struct DecodedLog {
  uint64_t points = 0;  // records written
  uint64_t fixes = 0;   // fixes decoded
  // Date of the last decoded fix (full year), or -1s when the log held none.
  int year = -1;
  int month = -1;
  int day = -1;
};

struct LogDecodeOptions {
  int64_t referenceDays = todayDays();  // the computer's date, for the week era
};

// Decodes SiRF log bytes (big-endian 16-bit words) into a new point file at `out`. Every write and
// the final size are checked; on failure nothing is left at `out` and the error says why.
platform::Result<DecodedLog> ConvertSirfLog(const CTrackApi& api, std::span<const uint8_t> log,
                                            const std::filesystem::path& out, const LogDecodeOptions& options = {});
// The same, from the whole content of a log file.
platform::Result<DecodedLog> ConvertSirfLogFile(const CTrackApi& api, const std::filesystem::path& input,
                                                const std::filesystem::path& out,
                                                const LogDecodeOptions& options = {});
// Decodes the UBX log records that arrived (whole 24-byte records; a trailing part is ignored).
platform::Result<DecodedLog> ConvertUbxLog(const CTrackApi& api, std::span<const uint8_t> records,
                                           const std::filesystem::path& out, const LogDecodeOptions& options = {});

}  // namespace recorder
