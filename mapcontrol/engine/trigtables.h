#pragma once
// Whole-degree trigonometry from tables built once at engine start, and the six-byte-real
// helpers of the distance and overlay geometry. Headings and rotated symbols are computed for
// every drawn feature, so they use a table cosine and an integer search of a tangent table.
#include <array>
#include <cstdint>

namespace mapengine {

struct TrigTables {
  // Entry i = cos(2i degrees), i = 0..90, held as six-byte reals.
  std::array<double, 91> CosTable{};
  // Entry i = Round(100 * tan((i + 0.5) degrees)), halves to even; strictly ascending.
  std::array<int32_t, 90> TanTable{};

  void build();
};

// Table cosine and sine of a whole number of degrees (any int32; odd degrees take the value of
// the even degree below).
double CosDeg(int32_t a);
double SinDeg(int32_t a);

// Direction of (dx, dy) in whole degrees, 0 = east, counter-clockwise, 0..360; 90 or -90 for
// dx = 0 (dy > 0 gives 90, anything else -90).
double HeadingOf(double dx, double dy);

// Binary search of TanTable entries lo..hi: the index of v, or minus the number of the range's
// entries below v when v is absent (see the heading rules).
int32_t SearchTanTable(int32_t v, int32_t lo, int32_t hi);

double DegToRad6(double a);   // a * pi / 180, held as a six-byte real
double SqrtAbs6(double x);    // square root of |x|
double ArcSin6(double x);     // 0 for 0, x * pi / 2 for |x| = 1, else arctan(x / sqrt|1 - x^2|)
double ArcCos6(double x);     // pi / 2 - ArcSin6(x)
void SwapReal6(double& a, double& b);

}  // namespace mapengine
