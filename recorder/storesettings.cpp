#include "recorder/storesettings.h"

#include <cmath>
#include <limits>

namespace recorder {

namespace {
// Cut toward zero, saturating: a setting typed far out of range must not overflow the int.
int cutToInt(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  if (v <= lo) return std::numeric_limits<int>::min();
  if (v >= hi) return std::numeric_limits<int>::max();
  return static_cast<int>(std::trunc(v));
}
}  // namespace

LoadFilterArgs LoadFilterArgs::fromSettings(const ViewerStoreSettings& s, int64_t startTime, int64_t endTime) {
  LoadFilterArgs a;
  a.noFilter = s.disableFilter;
  a.maxSpeed = cutToInt(s.maxSpeed + 0.5);
  a.minAltitude = cutToInt(s.minAlt - 0.5);
  a.maxAltitude = cutToInt(s.maxAlt + 0.5);
  a.altitudeJump = cutToInt(s.minAltChange + 0.5);
  a.distanceJump = static_cast<float>(s.minDistChange);
  a.startTime = startTime;
  a.endTime = endTime;
  return a;
}

}  // namespace recorder
