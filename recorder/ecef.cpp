#include "recorder/ecef.h"

#include <cmath>

namespace recorder {

Geodetic EcefToGeodetic(double x, double y, double z) {
  constexpr double a = 6378137.0;
  constexpr double b = 6356752.31424518;
  constexpr double ep2bQuarter = 10710.327878328084;  // e'^2 b / 4
  constexpr double e2aQuarter = 10674.418176794685;   // e^2 a / 4
  constexpr double toDegrees = 57.29577951308232;
  constexpr double halfPi = 1.5707963267948966;

  const double p = std::sqrt(x * x + y * y);
  const double theta = std::atan((z * a) / (p * b));
  const double sin3 = 3 * std::sin(theta) - std::sin(3 * theta);  // 4 sin^3
  const double cos3 = 3 * std::cos(theta) + std::cos(3 * theta);  // 4 cos^3
  const double num = z + ep2bQuarter * sin3;
  const double den = p - e2aQuarter * cos3;
  double phi;
  if (den == 0) {
    phi = num >= 0 ? halfPi : -halfPi;
  } else {
    phi = std::atan(num / den);
  }
  double lambda;
  if (x == 0) {
    lambda = y >= 0 ? halfPi : -halfPi;
  } else {
    lambda = std::atan2(y, x);
  }
  const double c2 = std::cos(2 * phi);
  const double height =
      p / std::cos(phi) - 40680631590769.0 / std::sqrt((1 - c2) * 20204149992330.727 + (1 + c2) * 20340315795384.5);
  return Geodetic{phi * toDegrees, lambda * toDegrees, height};
}

}  // namespace recorder
