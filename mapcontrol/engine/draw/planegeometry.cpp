/*
 * Answers line and polygon questions from coordinates alone, with no shared state. IntersectLines
 * builds on the slopes of LineThrough, while the side, crossing and polygon tests use only the
 * signs of integer products and so need no rounding.
 */
#include "mapcontrol/engine/draw/planegeometry.h"

#include <cmath>

#include "mapcontrol/engine/real6.h"

namespace mapengine {
namespace {

// Stands for a vertical line and also caps the slope, so two vertical lines compare as equal.
constexpr double kVerticalSlope = 1e8;

int sign(int64_t v) { return (v > 0) - (v < 0); }

// The sign tells the side of the line through P and Q, and 0 means on it. With P (0, 0) and Q (10,
// 0), the point (5, 3) gives -30 and (5, -3) gives 30.
int64_t sideOf(int64_t ax, int64_t ay, int64_t px, int64_t py, int64_t qx, int64_t qy) {
  return (qy - py) * (ax - px) - (qx - px) * (ay - py);
}

}  // namespace

void LineThrough(double& slope, double& intercept, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  double m = dx != 0 ? dy / dx : kVerticalSlope;
  if (!std::isfinite(m)) m = 1;
  if (dx == 0 || std::fabs(m) > kVerticalSlope) {
    slope = kVerticalSlope;
    // This intercept is no real one; a caller that sees the vertical slope must take x from its
    // own points, as IntersectLines does.
    intercept = 1;
    return;
  }
  slope = m;
  intercept = y1 - m * x1;
}

bool IntersectLines(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4,
                    int32_t& x, int32_t& y) {
  double m1, c1, m2, c2;
  LineThrough(m1, c1, x1, y1, x2, y2);
  LineThrough(m2, c2, x3, y3, x4, y4);
  if (m1 == m2) {
    // (-1, -1) can also be a true intersection, so callers must go by the return value.
    x = -1;
    y = -1;
    return false;
  }
  double rx, ry;
  if (std::fabs(m1) >= kVerticalSlope) {
    rx = x1;
    ry = m2 == 0 ? y4 : m2 * rx + c2;
  } else if (std::fabs(m2) >= kVerticalSlope) {
    rx = x4;
    ry = m1 == 0 ? y1 : m1 * rx + c1;
  } else {
    rx = (c2 - c1) / (m1 - m2);
    // The flatter line is used for y because a steep slope magnifies the error in rx. The lines
    // (0, 0)-(10, 10) and (0, 10)-(10, 0) give x = 10 / 2 = 5 and y = 5.
    ry = std::fabs(m2) < std::fabs(m1) ? m2 * rx + c2 : m1 * rx + c1;
    if (!std::isfinite(rx) || !std::isfinite(ry)) rx = ry = 0;
  }
  x = SafeRound(rx);
  y = SafeRound(ry);
  return true;
}

bool OppositeSides(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t px, int32_t py, int32_t qx, int32_t qy) {
  const int sa = sign(sideOf(ax, ay, px, py, qx, qy));
  const int sb = sign(sideOf(bx, by, px, py, qx, qy));
  // A point on the line has sign 0 and is on neither side.
  return sa != 0 && sb != 0 && sa != sb;
}

bool SegmentsCross(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t px, int32_t py, int32_t qx, int32_t qy) {
  return OppositeSides(ax, ay, bx, by, px, py, qx, qy) && OppositeSides(px, py, qx, qy, ax, ay, bx, by);
}

bool PointInPolygon(const platform::Point* points, int n, int32_t x, int32_t y) {
  if (!points || n < 2) return false;
  int crossings = 0;
  for (int i = 0; i < n; ++i) {
    const platform::Point& a = points[i];
    const platform::Point& b = points[(i + 1) % n];
    if (a == b) continue;
    const int64_t ay = int64_t{a.y} - y, by = int64_t{b.y} - y;
    // A vertex on the horizontal counts as above it, so the two edges meeting there are not
    // both counted (which would turn a point inside a diamond outside).
    if ((ay >= 0) == (by >= 0)) continue;
    // Comparing with the edge's direction makes the result independent of the winding. For the
    // point (0, 0), the edge (-5, -5)-(-5, 5) gives -50 against +1 and counts; the same edge at x
    // = 5 gives +50 and does not.
    const int64_t cross = (int64_t{a.x} - x) * by - (int64_t{b.x} - x) * ay;
    if (sign(cross) != sign(int64_t{b.y} - a.y)) ++crossings;
  }
  return (crossings & 1) != 0;
}

}  // namespace mapengine
