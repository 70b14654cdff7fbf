/*
 * Supplies a report's unit factors and labels and its driving-time texts, with fallbacks for
 * unknown units and negative times.
 */
#include "viewer/common/reportunits.h"

#include <algorithm>

#include "platform/core/numbers.h"

namespace viewer {

// The factors are units per kilometre. Any value but 1 or 2 gives kilometres, and the returned
// reference stays valid because the tables are static.
const ReportUnit& reportUnit(int unit) {
  static constexpr ReportUnit kKm{1.0, "km", "kmh", "Distance (km)", "KM"};
  static constexpr ReportUnit kMiles{0.621371192237334, "miles", "mph", "Distance (Miles)", "Miles"};
  static constexpr ReportUnit kNauticalMiles{0.5399568034557235, "nm", "knots", "Distance (nm)", "nm"};
  return unit == 1 ? kMiles : unit == 2 ? kNauticalMiles : kKm;
}

// Hours appear only when there are some: 3725 gives 1h:02m:05s, 65 gives 01m:05s.
std::string drivingTimeText(int64_t seconds) {
  const long long s = std::max<int64_t>(seconds, 0);
  const long long h = s / 3600, m = (s % 3600) / 60, sec = s % 60;
  return h > 0 ? platform::cformat("%lldh:%02lldm:%02llds", h, m, sec) : platform::cformat("%02lldm:%02llds", m, sec);
}

// Unpadded long form: 3725 gives 1 hours, 2 minutes, 5 seconds.
std::string totalDrivingTimeText(int64_t seconds) {
  const long long s = std::max<int64_t>(seconds, 0);
  const long long h = s / 3600, m = (s % 3600) / 60, sec = s % 60;
  return h > 0 ? platform::cformat("%lld hours, %lld minutes, %lld seconds", h, m, sec)
               : platform::cformat("%lld minutes, %lld seconds", m, sec);
}

}  // namespace viewer
