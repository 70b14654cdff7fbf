// The track store's distances: distance and bearing between two positions, in the store's units,
// the distance between two stored points and the top speed.
#include <cmath>

#include "recorder/ctrackapi.h"
#include "recorder/greatcircle.h"

namespace recorder {

using namespace trackstore;

// The distance is the central angle in radians times the earth's radius; the bearing is in
// radians, clockwise from north. Either pointer may be null.
void CTrackApi::GetDistanceAndBearing(double lat1, double lon1, double lat2, double lon2, double* distance,
                                      int unit, double* bearing) const {
  if (std::isnan(lat1) || std::isnan(lon1) || std::isnan(lat2) || std::isnan(lon2)) {
    if (distance) *distance = -1;
    if (bearing) *bearing = 0;
    return;
  }
  const double c1 = (90.0 - lat1) * kPi / 180.0;
  const double c2 = (90.0 - lat2) * kPi / 180.0;
  // Equal positions are set to exactly 0, so rounding cannot give them a tiny angle and a
  // meaningless bearing.
  const double a =
      (lat1 == lat2 && lon1 == lon2) ? 0.0 : centralAngle(gcVector(lat1, lon1), gcVector(lat2, lon2));
  double km = a * kEarthRadiusKm;
  if (distance) {
    // With a unit other than 0, 1 or 2 the caller's own value comes back, made positive.
    double d = *distance;
    if (unit == 0) d = km;
    if (unit == 1) d = KmToMiles(km);
    if (unit == 2) d = KmToNauticalMiles(km);
    if (d < 0) d = -d;
    *distance = d;
  }
  if (!bearing) return;
  double b;
  if (a == 0) {
    b = 0;
  } else if (std::cos(c2 - c1) == 0 || std::cos(a) == 0) {
    b = (lon1 < lon2 && lon2 - lon1 <= 180) ? kPi / 2 : 3 * kPi / 2;
  } else if (std::sin(a) == 0) {
    b = c1 < c2 ? kPi : 0;
  } else {
    // c1 - c2 is the latitude gained. Going due north q is 1 and h is 0; from 0,0 to 0,1 q is 0
    // and h is a quarter turn.
    const double q = std::tan(c1 - c2) / std::tan(a);
    const double h = q <= -1 ? kPi : q >= 1 ? 0 : std::acos(q);
    // From longitude -170 to 170 the second test holds (170 >= 10), so the short way over the date
    // line counts as west.
    const bool west = (lon2 < lon1 && lon1 - lon2 <= 180) || (lon1 < 0 && lon2 > 0 && lon2 >= lon1 + 180);
    b = west ? 2 * kPi - h : h;
  }
  *bearing = b;
}

// Gives 0 when either point is missing.
double CTrackApi::GetDistanceBetween(int i, int j, int unit) const {
  const TrackPointRecord* p = point(0, i);
  const TrackPointRecord* q = point(0, j);
  if (!p || !q) return 0;
  double d = 0;
  GetDistanceAndBearing(p->latitude, p->longitude, q->latitude, q->longitude, &d, unit, nullptr);
  return std::isnan(d) ? 0 : d;
}

double CTrackApi::GetMaxSpeed(int unit) const {
  if (unit == 1) return maxSpeed_ * 0.6213712;
  if (unit == 2) return maxSpeed_ * 0.5399568;
  return maxSpeed_;
}

}  // namespace recorder
