#pragma once
// The track store's great-circle arithmetic on a sphere of the equatorial radius: the load, the
// stop search and the distance operations work from the same unit vectors, so a distance comes out
// the same whichever of them asked. Inline: a load works out one vector and one angle a point.
#include <algorithm>
#include <cmath>

namespace recorder::trackstore {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kEarthRadiusKm = 6378.137;

// A point on the unit sphere for the great-circle angle; each point's vector is made once and
// reused for both of its neighbours.
struct GcVector {
  double lat, lon;
  double x, y, z;
  double length;
};

inline GcVector gcVector(double lat, double lon) {
  const double c = (90.0 - lat) * kPi / 180.0;
  const double l = lon * kPi / 180.0;
  const double s = std::sin(c);
  GcVector v{lat, lon, s * std::cos(l), s * std::sin(l), std::cos(c), 0};
  v.length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return v;
}

// Central angle in radians; 0 for the same point or when the arithmetic gives no number.
inline double centralAngle(const GcVector& u, const GcVector& v) {
  if (u.lat == v.lat && u.lon == v.lon) return 0;
  const double dot = (u.x * v.x + u.y * v.y + u.z * v.z) / (u.length * v.length);
  const double a = std::acos(std::min(1.0, dot));
  return std::isnan(a) ? 0 : a;
}

inline double gcDistanceKm(const GcVector& u, const GcVector& v) {
  const double d = centralAngle(u, v) * kEarthRadiusKm;
  return d < 0 ? -d : d;
}

}  // namespace recorder::trackstore
