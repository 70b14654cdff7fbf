#pragma once
// The 64-byte track point: the unit of every recording, point file and live fix. The layout is a
// file format, so the offsets below are checked at compile time and the struct is copied to and
// from disk as raw bytes on this little-endian platform.
//
// Two fields change their encoding between a point file and the track store's memory:
// coordinates are ddmm.mmmm in a file and decimal degrees in memory, and time and date are the
// device's UTC in a file and shifted by the store's zone offset in memory.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace recorder {

struct TrackPointRecord {
  double time = 0;            // hh*10000 + mm*100 + ss, seconds may carry a fraction
  double latitude = 0;        // file: ddmm.mmmm; memory: degrees; south negative
  double longitude = 0;       // file: dddmm.mmmm; memory: degrees; west negative
  float trueCourse = 0;       // degrees, 0 <= c < 360
  float magneticCourse = 0;   // the true course again when the source has none
  float speedKnots = 0;
  float speedKmh = 0;
  int16_t analog[8] = {};     // channel 7: pressure sensor reading
  int8_t year = 0;            // two digits: below 98 is 20yy, 98 and 99 are 19yy
  int8_t month = 0;           // 1..12
  int8_t day = 0;             // 1..31
  uint8_t flags = 0;          // eight raw flag bits
  uint16_t altitude = 0;      // metres + 2000; 0 = no altitude
  uint8_t status = 0;         // written as 0
  uint8_t extra = 0;          // written as 0
};

static_assert(std::endian::native == std::endian::little,
              "point files are little-endian and are copied to memory as they stand");
static_assert(std::is_trivially_copyable_v<TrackPointRecord>);
static_assert(std::is_standard_layout_v<TrackPointRecord>);
static_assert(sizeof(TrackPointRecord) == 64);
static_assert(offsetof(TrackPointRecord, time) == 0);
static_assert(offsetof(TrackPointRecord, latitude) == 8);
static_assert(offsetof(TrackPointRecord, longitude) == 16);
static_assert(offsetof(TrackPointRecord, trueCourse) == 24);
static_assert(offsetof(TrackPointRecord, magneticCourse) == 28);
static_assert(offsetof(TrackPointRecord, speedKnots) == 32);
static_assert(offsetof(TrackPointRecord, speedKmh) == 36);
static_assert(offsetof(TrackPointRecord, analog) == 40);
static_assert(offsetof(TrackPointRecord, year) == 56);
static_assert(offsetof(TrackPointRecord, month) == 57);
static_assert(offsetof(TrackPointRecord, day) == 58);
static_assert(offsetof(TrackPointRecord, flags) == 59);
static_assert(offsetof(TrackPointRecord, altitude) == 60);
static_assert(offsetof(TrackPointRecord, status) == 62);
static_assert(offsetof(TrackPointRecord, extra) == 63);

inline constexpr std::size_t kTrackPointRecordSize = sizeof(TrackPointRecord);

// Raw bytes, exactly as a point file holds them.
void recordToBytes(const TrackPointRecord& record, uint8_t out[64]);
TrackPointRecord recordFromBytes(const uint8_t bytes[64]);

// ddmm.mmmm (file) <-> decimal degrees (memory); the sign rides on both parts. Inline: a load
// converts two coordinates of every point.
inline double ddmmToDegrees(double ddmm) {
  const double d = std::trunc(ddmm * 0.01);
  return (ddmm - 100.0 * d) * 0.016666666666666666 + d;
}
inline double degreesToDdmm(double degrees) {
  const double d = std::trunc(degrees);
  return (degrees - d) * 60.0 + 100.0 * d;
}

// Year byte: 0..97 -> 2000..2097, 98 and 99 -> 1998 and 1999 (other values follow the same
// rule and are invalid: the loader drops them).
int yearFromByte(int8_t yearByte);
// A calendar year back to the byte: from 2000 year - 2000, before year - 1900.
int8_t yearByteFromYear(int year);
inline bool isValidYearByte(int8_t yearByte) { return yearByte >= 0 && yearByte <= 99; }

// Altitude: stored as metres + 2000 so that 0 can mean "no altitude".
inline bool hasAltitude(const TrackPointRecord& r) { return r.altitude != 0; }
std::optional<int> altitudeMetres(const TrackPointRecord& r);
// Metres rounded toward zero, + 2000; saturates to 1..65535 and gives 0 for a value that is not
// a number, so an out-of-range source never wraps into a wrong altitude.
uint16_t altitudeField(double metres);

// Time of day hh*10000 + mm*100 + ss split into whole fields (truncating).
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};
// Fields of a time that is not a number or absurdly large come back as -1.
inline TimeOfDay splitTimeOfDay(double time) {
  if (!(time > -1e9 && time < 1e9)) return {-1, -1, -1};
  const int64_t whole = static_cast<int64_t>(time);
  return {static_cast<int>(whole / 10000), static_cast<int>(whole / 100 % 100), static_cast<int>(whole % 100)};
}
inline double timeOfDayValue(int hour, int minute, int second) {
  return hour * 10000.0 + minute * 100.0 + second;
}
// Finite, not negative, hh <= 23, mm <= 59, ss < 60; the fields when it is.
inline bool splitValidTimeOfDay(double time, TimeOfDay* out) {
  if (!(time >= 0 && time < 240000)) return false;  // also false for NaN
  // splitTimeOfDay in 32-bit arithmetic, which the range allows (a load splits every point).
  const int32_t whole = static_cast<int32_t>(time);
  const TimeOfDay t{whole / 10000, whole / 100 % 100, whole % 100};
  if (t.minute > 59 || time - (t.hour * 10000.0 + t.minute * 100.0) >= 60.0) return false;
  *out = t;
  return true;
}
inline bool isValidTimeOfDay(double time) {
  TimeOfDay t;
  return splitValidTimeOfDay(time, &t);
}

// Builders for writers that fill a record from scratch (the record starts zero-filled).
// Sets speedKmh and speedKnots = kmh * 0.5399568 (for sources that give only km/h).
void setSpeedFromKmh(TrackPointRecord& r, float kmh);
// Sets the true course and the magnetic course, which repeats the true one when the source has none.
void setCourses(TrackPointRecord& r, float trueCourse, std::optional<float> magneticCourse = std::nullopt);

}  // namespace recorder
