#pragma once
// The simulated unit's ground truth: a track of UTC-stamped fixes, and the unit's own conversions
// of them into what a GPS receiver stores (earth-centred coordinates, GPS week and time of week).
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/common/trackbox.h"

namespace recsim {

struct TruthFix {
  int64_t utcSeconds = 0;  // seconds since 1970-01-01 UTC
  double latitude = 0;     // degrees
  double longitude = 0;    // degrees
  double height = 0;       // metres above the WGS 84 ellipsoid
  unsigned speedKmh = 0;
};

// Leg speeds in m/s. What a vehicle keeps (walk, town, open road): the tools' default, whose
// downloads keep every point under the viewer's default filters.
inline const std::vector<double> kPlausibleSpeeds = {3, 14, 30};
// Every change size of the SiRF log, up to jumps no vehicle makes (720 and 1023 km/h).
inline const std::vector<double> kEveryChangeSpeeds = {3, 14, 200, 2000};

struct TrackShape {
  int64_t startUtc = 1714557600;  // 2024-05-01 10:00:00 UTC
  double latitude = 48.137;
  double longitude = 11.575;
  double height = 520;
  int fixes = 120;
  int stepSeconds = 1;
  unsigned seed = 1;
  // Each leg's speed cycles through these (m/s); the tests' default covers every change size.
  std::vector<double> speeds = kEveryChangeSpeeds;
  int legLength = 10;
  // When set, the track keeps inside this box: it turns back as off a wall (tools/common/trackbox.h).
  std::optional<trackbox::Box> box;
};
std::vector<TruthFix> makeTrack(const TrackShape& shape);

struct Ecef {
  double x = 0, y = 0, z = 0;
};
Ecef toEcef(double latitudeDeg, double longitudeDeg, double height);

struct GpsStamp {
  int64_t week = 0;  // full week since 1980-01-06
  uint32_t timeOfWeek = 0;
};
// UTC to GPS time, leap seconds included.
GpsStamp toGps(int64_t utcSeconds);

}  // namespace recsim
