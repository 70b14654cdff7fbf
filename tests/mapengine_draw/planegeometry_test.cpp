// Plane geometry: lines through points, intersections, sides, crossings and points in polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mapcontrol/engine/draw/planegeometry.h"

namespace mapengine {
namespace {

using platform::Point;

TEST(PlaneGeometry, LinesThroughVerticalOrSteepPointsGetTheVerticalMarker) {
  double m = 0, c = 0;
  // Both points have x 5, so there is no finite slope. The pair m = 1e8, c = 1 stands for that
  // case, and c is then not an intercept.
  LineThrough(m, c, 5, 0, 5, 10);
  EXPECT_EQ(m, 1e8);
  EXPECT_EQ(c, 1);
  // The slope would be 1 / 1e-9 = 1e9, steeper than the marker itself, so this line is given the
  // marker although its x values differ.
  LineThrough(m, c, 0, 0, 1e-9, 1);
  EXPECT_EQ(m, 1e8);
  LineThrough(m, c, 0, 1, 2, 5);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(c, 1);
}

TEST(PlaneGeometry, IntersectionsOfVerticalHorizontalAndParallelLines) {
  struct Case {
    int x1, y1, x2, y2, x3, y3, x4, y4;
    bool found;
    int x, y;
  };
  // The inputs are points on endless lines, not segment ends: in the last case y = x / 4 and y = 3
  // - x / 4 meet at x 6, past the x range 0 to 4 of the given points.
  const Case cases[] = {
      {10, 0, 10, 100, 20, 0, 20, 100, false, -1, -1},  // both vertical
      {0, 0, 10, 10, 0, 5, 10, 15, false, -1, -1},      // parallel
      {10, 0, 10, 100, 0, 40, 100, 40, true, 10, 40},   // vertical, then horizontal
      {0, 40, 100, 40, 10, 0, 10, 100, true, 10, 40},   // horizontal, then vertical
      {10, 0, 10, 100, 0, 0, 20, 40, true, 10, 20},     // vertical and sloped
      {0, 0, 10, 10, 0, 10, 10, 0, true, 5, 5},
      {0, 0, 4, 1, 0, 3, 4, 2, true, 6, 2},  // x = 6, y = 1.5 rounds to the even 2
  };
  for (const Case& c : cases) {
    // Starting at 99 shows that a failed call still writes both outputs, as the rows without an
    // intersection expect -1.
    int32_t x = 99, y = 99;
    EXPECT_EQ(IntersectLines(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, x, y), c.found) << c.x1 << " " << c.y1;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(PlaneGeometry, SegmentsCrossOnlyWhenEachSplitsTheOther) {
  struct Case {
    int ax, ay, bx, by, px, py, qx, qy;
    bool cross;
  };
  // Crossing is strict, so a shared end, a touch and an overlap all count as no crossing. In the
  // last row the differences reach 60000, and 60000 * 60000 = 3.6e9 does not fit a signed 32-bit
  // integer.
  const Case cases[] = {
      {0, 0, 10, 10, 0, 10, 10, 0, true},
      {0, 0, 10, 10, 10, 10, 20, 0, false},  // a shared end point
      {0, 0, 10, 0, 5, 0, 5, 10, false},     // touching
      {0, 0, 10, 0, 2, 0, 8, 0, false},      // collinear
      {0, 0, 10, 10, 20, 0, 30, -10, false},
      {-30000, -30000, 30000, 30000, -30000, 30000, 30000, -30000, true},  // products beyond 32 bits
  };
  for (const Case& c : cases)
    EXPECT_EQ(SegmentsCross(c.ax, c.ay, c.bx, c.by, c.px, c.py, c.qx, c.qy), c.cross) << c.ax << " " << c.px;
  EXPECT_TRUE(OppositeSides(0, 5, 10, -5, 0, 0, 10, 0));
  EXPECT_FALSE(OppositeSides(0, 0, 10, -5, 0, 0, 10, 0)) << "a point on the line is on neither side";
}

TEST(PlaneGeometry, PointsInPolygons) {
  const std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<Point> diamond{{5, 0}, {10, 5}, {5, 10}, {0, 5}};
  const std::vector<Point> big{{-30000, -30000}, {30000, -30000}, {30000, 30000}, {-30000, 30000}};
  struct Case {
    const std::vector<Point>* poly;
    int x, y;
    bool inside;
  };
  // For (2, 5) in the diamond, counting both edges that meet at (10, 5) would give two crossings
  // and wrongly put the point outside.
  const Case cases[] = {
      {&square, 5, 5, true},   {&square, 0, 5, true},  // on the left edge: the edge counts
      {&square, 9, 5, true},   {&square, 11, 5, false}, {&square, 5, 11, false},
      {&diamond, 8, 5, true},  {&diamond, 2, 5, true},  // level with two vertices
      {&diamond, 12, 5, false}, {&diamond, -1, 5, false},
      {&big, 29999, -29999, true}, {&big, 0, 30001, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointInPolygon(c.poly->data(), int(c.poly->size()), c.x, c.y), c.inside) << c.x << "," << c.y;
  // The first point is given twice and again at the end, so the edge between the first two points
  // and the closing edge both have zero length.
  const std::vector<Point> repeated{{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_TRUE(PointInPolygon(repeated.data(), 6, 5, 5)) << "edges of zero length are skipped";
}

}  // namespace
}  // namespace mapengine
