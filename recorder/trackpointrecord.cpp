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

void setSpeedFromKmh(TrackPointRecord& r, float kmh) {
  r.speedKmh = kmh;
  r.speedKnots = static_cast<float>(kmh * 0.5399568);
}

void setCourses(TrackPointRecord& r, float trueCourse, std::optional<float> magneticCourse) {
  r.trueCourse = trueCourse;
  r.magneticCourse = magneticCourse ? *magneticCourse : trueCourse;
}

}  // namespace recorder
