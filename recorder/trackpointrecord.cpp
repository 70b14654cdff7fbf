#include "recorder/trackpointrecord.h"

#include <cmath>
#include <cstring>

namespace recorder {

void recordToBytes(const TrackPointRecord& record, uint8_t out[64]) { std::memcpy(out, &record, 64); }

TrackPointRecord recordFromBytes(const uint8_t bytes[64]) {
  TrackPointRecord r;
  std::memcpy(&r, bytes, 64);
  return r;
}

double ddmmToDegrees(double ddmm) {
  const double d = std::trunc(ddmm * 0.01);
  return (ddmm - 100.0 * d) * 0.016666666666666666 + d;
}

double degreesToDdmm(double degrees) {
  const double d = std::trunc(degrees);
  return (degrees - d) * 60.0 + 100.0 * d;
}

int yearFromByte(int8_t yearByte) { return yearByte < 98 ? 2000 + yearByte : 1900 + yearByte; }

int8_t yearByteFromYear(int year) {
  return static_cast<int8_t>(year >= 2000 ? year - 2000 : year - 1900);
}

std::optional<int> altitudeMetres(const TrackPointRecord& r) {
  if (r.altitude == 0) return std::nullopt;
  return static_cast<int>(r.altitude) - 2000;
}

uint16_t altitudeField(double metres) {
  if (!std::isfinite(metres)) return 0;
  const double v = std::trunc(metres) + 2000.0;
  if (v < 1.0) return 1;
  if (v > 65535.0) return 65535;
  return static_cast<uint16_t>(v);
}

TimeOfDay splitTimeOfDay(double time) {
  TimeOfDay t;
  if (!std::isfinite(time) || std::fabs(time) > 1e9) return {-1, -1, -1};
  t.hour = static_cast<int>(std::trunc(time * 0.0001));
  t.minute = static_cast<int>(std::trunc((time - t.hour * 10000.0) * 0.01));
  t.second = static_cast<int>(std::trunc(time - (t.hour * 10000.0 + t.minute * 100.0)));
  return t;
}

double timeOfDayValue(int hour, int minute, int second) {
  return hour * 10000.0 + minute * 100.0 + second;
}

bool isValidTimeOfDay(double time) {
  if (!std::isfinite(time) || time < 0) return false;
  const TimeOfDay t = splitTimeOfDay(time);
  const double seconds = time - (t.hour * 10000.0 + t.minute * 100.0);
  return t.hour <= 23 && t.minute <= 59 && seconds < 60.0;
}

void setSpeedFromKmh(TrackPointRecord& r, float kmh) {
  r.speedKmh = kmh;
  r.speedKnots = static_cast<float>(kmh * 0.5399568);
}

void setCourses(TrackPointRecord& r, float trueCourse, std::optional<float> magneticCourse) {
  r.trueCourse = trueCourse;
  r.magneticCourse = magneticCourse ? *magneticCourse : trueCourse;
}

}  // namespace recorder
