#include "mapcontrol/engine/trigtables.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "mapcontrol/engine/engine.h"

namespace mapengine {
namespace {

constexpr double kTwoDegRad = 0.034906585039886591538;
constexpr double kDegRad = 0.017453292519945762;

// Folds any whole-degree angle into 0..180 with the same cosine.
int foldDegrees(int64_t a) {
  a %= 360;
  if (a < 0) a += 360;
  if (a > 180) a = 360 - a;
  return static_cast<int>(a);
}

}  // namespace

void TrigTables::build() {
  for (int i = 0; i <= 90; ++i) CosTable[static_cast<size_t>(i)] = heldReal6(std::cos(i * kTwoDegRad));
  const double k = heldReal6(kDegRad);
  for (int i = 0; i < 90; ++i)
    TanTable[static_cast<size_t>(i)] = SafeRound(100.0 * std::tan((i + 0.5) * k));
}

double CosDeg(int32_t a) {
  return engine().trig.CosTable[static_cast<size_t>(foldDegrees(a) / 2)];
}

double SinDeg(int32_t a) {
  return engine().trig.CosTable[static_cast<size_t>(foldDegrees(int64_t{a} - 90) / 2)];
}

int32_t SearchTanTable(int32_t v, int32_t lo, int32_t hi) {
  const auto& t = engine().trig.TanTable;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) >> 1;
    if (mid < 0 || mid >= static_cast<int32_t>(t.size())) break;
    const int32_t entry = t[static_cast<size_t>(mid)];
    if (v == entry) return mid;
    if (v < entry)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -lo;
}

double HeadingOf(double dx, double dy) {
  if (dx == 0) return dy > 0 ? 90.0 : -90.0;
  const int32_t r = SafeRound(std::fabs(dy / dx) * 100.0);
  const int32_t s = SearchTanTable(r, 0, 89);
  const double h = s < 0 ? -static_cast<double>(s) : static_cast<double>(s);
  if (dx > 0) return dy >= 0 ? h : 360.0 - h;
  return dy >= 0 ? 180.0 - h : 180.0 + h;
}

double DegToRad6(double a) { return heldReal6(a * std::numbers::pi / 180.0); }

double SqrtAbs6(double x) { return heldReal6(std::sqrt(std::fabs(x))); }

double ArcSin6(double x) {
  if (x == 0) return 0.0;
  if (std::fabs(x) == 1.0) return heldReal6(x * std::numbers::pi / 2.0);
  return heldReal6(std::atan(x / std::sqrt(std::fabs(1.0 - x * x))));
}

// pi/2 held as the six-byte real that ArcSin6(1) gives, so that ArcCos6(1) is exactly 0 and two
// identical points are 0 miles apart.
double ArcCos6(double x) { return heldReal6(heldReal6(std::numbers::pi / 2.0) - ArcSin6(x)); }

void SwapReal6(double& a, double& b) { std::swap(a, b); }

}  // namespace mapengine
