#include "tools/recsim/groundtruth.h"

#include <cmath>

#include "platform/core/calendar.h"

namespace recsim {

Ecef toEcef(double latDeg, double lonDeg, double h) {
  const double a = 6378137.0;
  const double f = 1 / 298.257223563;
  const double e2 = f * (2 - f);
  const double lat = latDeg * M_PI / 180, lon = lonDeg * M_PI / 180;
  const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
  return Ecef{(n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
              (n * (1 - e2) + h) * std::sin(lat)};
}

GpsStamp toGps(int64_t utc) {
  struct Step {
    int y, m, d, leap;
  };
  static const Step steps[] = {{1981, 7, 1, 1},  {1982, 7, 1, 2},  {1983, 7, 1, 3},  {1985, 7, 1, 4},
                               {1988, 1, 1, 5},  {1990, 1, 1, 6},  {1991, 1, 1, 7},  {1992, 7, 1, 8},
                               {1993, 7, 1, 9},  {1994, 7, 1, 10}, {1996, 1, 1, 11}, {1997, 7, 1, 12},
                               {1999, 1, 1, 13}, {2006, 1, 1, 14}, {2009, 1, 1, 15}, {2012, 7, 1, 16},
                               {2015, 7, 1, 17}, {2017, 1, 1, 18}};
  int leap = 0;
  for (const Step& s : steps) {
    if (utc >= platform::daysFromCivil(s.y, s.m, s.d) * 86400) leap = s.leap;
  }
  const int64_t gps = utc + leap - platform::daysFromCivil(1980, 1, 6) * 86400;
  return GpsStamp{gps / 604800, static_cast<uint32_t>(gps % 604800)};
}

std::vector<TruthFix> makeTrack(const TrackShape& shape) {
  std::vector<TruthFix> out;
  double lat = shape.latitude, lon = shape.longitude, h = shape.height;
  unsigned state = shape.seed * 2654435761u + 12345;
  auto rnd = [&]() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1 << 24);
  };
  double heading = rnd() * 2 * M_PI;
  for (int i = 0; i < shape.fixes; ++i) {
    const double speed = shape.speeds.empty() ? 10 : shape.speeds[(i / shape.legLength) % shape.speeds.size()];
    TruthFix f;
    f.utcSeconds = shape.startUtc + int64_t{i} * shape.stepSeconds;
    f.latitude = lat;
    f.longitude = lon;
    f.height = h;
    f.speedKmh = static_cast<unsigned>(std::lround(std::min(speed * 3.6, 1023.0)));
    out.push_back(f);
    heading += (rnd() - 0.5) * 0.6;
    const double dist = speed * shape.stepSeconds;
    // A step on at heading `hd` (radians): north first, then east at the latitude reached.
    auto step = [&](double hd) {
      const double la = lat + dist * std::cos(hd) / 111320.0;
      return trackbox::Position{la, lon + dist * std::sin(hd) / (111320.0 * std::cos(la * M_PI / 180))};
    };
    const trackbox::Position next = shape.box ? trackbox::stepInside(*shape.box, heading, M_PI, step) : step(heading);
    lat = next.latitude;
    lon = next.longitude;
    h += (rnd() - 0.5) * 2;
  }
  return out;
}

}  // namespace recsim
