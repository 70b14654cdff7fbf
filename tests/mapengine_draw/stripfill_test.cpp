// Large polygons filled in strips: the threshold, the number and size of the strips, shared
// boundaries, one outline for the whole polygon, and the slab clip.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include <QImage>

#include "drawfixture.h"
#include "mapcontrol/engine/draw/shapes.h"
#include "mapcontrol/engine/draw/stripfill.h"
#include "platform/draw/dcpainter.h"

namespace mapengine::test {
namespace {

using platform::Point;
using platform::RecordingDc;

using StripFillTest = DrawTest;

// The shape is flattened to 0.6 of the radius in y, while in x it spans exactly cx - r to cx + r.
// The first point is not repeated at the end.
std::vector<Point> circle(int n, int cx, int cy, int r) {
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    pts.push_back({cx + int(std::lround(r * std::cos(a))), cy + int(std::lround(r * 0.6 * std::sin(a)))});
  }
  return pts;
}

// Reads the polygons back from the recorded text, in drawing order. A line looks like "Polygon 3:
// 0,0 10,0 5,5".
std::vector<std::vector<Point>> polygonsOf(const RecordingDc& dc) {
  std::vector<std::vector<Point>> out;
  for (const std::string& l : dc.lines()) {
    // rfind with position 0 can only match at the start of the line, so it is a prefix test.
    if (l.rfind("Polygon ", 0) != 0) continue;
    std::vector<Point> poly;
    size_t at = l.find(':') + 2;
    while (at < l.size()) {
      const size_t comma = l.find(',', at), space = l.find(' ', at);
      // atoi stops at the first character that is not a digit, so each number can be read in place
      // without cutting the line up.
      poly.push_back({std::atoi(l.c_str() + at), std::atoi(l.c_str() + comma + 1)});
      // No space follows the last point. Without this break, npos + 1 would wrap to 0 and the line
      // would be read again from its start.
      if (space == std::string::npos) break;
      at = space + 1;
    }
    out.push_back(poly);
  }
  return out;
}

// A staircase polygon with only horizontal and vertical edges: `steps` one-pixel steps along its
// top, so 2 * steps + 2 points.
std::vector<Point> staircase(int steps) {
  std::vector<Point> pts;
  for (int i = 0; i < steps; ++i) {
    // The tops lie between 40 and 129 and jump about: 40, 77, 114, 61 and so on. They stay well
    // above the base at 250, so no step is empty.
    const int top = 40 + (i * 37) % 90;
    pts.push_back({10 + i, top});
    pts.push_back({11 + i, top});
  }
  pts.push_back({10 + steps, 250});
  pts.push_back({10, 250});
  return pts;
}

TEST_F(StripFillTest, PolygonsFrom750PointsAreFilledInTwoStripsOfAboutHalf) {
  RecordingDc dc;
  // Without a pen no outline polygon follows the pieces, so each recorded polygon is a filled
  // piece.
  dc.selectPen(platform::Pen::null());
  const auto small = circle(749, 300, 300, 250);
  dc.clear();
  DrawPolygon(dc, small.data(), 749);
  ASSERT_EQ(polygonsOf(dc).size(), 1u);
  EXPECT_EQ(polygonsOf(dc)[0].size(), 749u);

  const auto large = circle(750, 300, 300, 250);
  dc.clear();
  DrawPolygon(dc, large.data(), 750);
  const auto strips = polygonsOf(dc);
  ASSERT_EQ(strips.size(), 2u);
  for (const auto& s : strips) {
    // Half of 750 is 375. The range leaves room for the points the cut adds and for an uneven
    // split.
    EXPECT_GT(s.size(), 340u);
    EXPECT_LT(s.size(), 410u);
  }
}

TEST_F(StripFillTest, StripsShareTheirBoundaries) {
  // 3300 points at about 750 a strip need at least four strips. The x range is 2000 - 1800 = 200
  // to 2000 + 1800 = 3800.
  const auto pts = circle(3300, 2000, 1000, 1800);
  RecordingDc dc;
  dc.selectPen(platform::Pen::null());
  dc.clear();
  StripFillPolygon(dc, pts.data(), int(pts.size()));
  const auto strips = polygonsOf(dc);
  ASSERT_GE(strips.size(), 4u);
  int lastRight = 200;  // the circle's left edge
  for (const auto& s : strips) {
    int lo = s[0].x, hi = s[0].x;
    for (const Point& p : s) {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
    }
    // Relies on the strips being drawn from left to right, as each is compared with the right edge
    // of the one before.
    EXPECT_EQ(lo, lastRight) << "a strip starts where the one before ended";
    EXPECT_LE(s.size(), 750u + 30u) << "about 750 vertices, one bin and the cuts more at most";
    lastRight = hi;
  }
  EXPECT_EQ(lastRight, 3800);
}

TEST_F(StripFillTest, CrowdedVerticesStillFinish) {
  std::vector<Point> pts;
  // These 790 points alternate between x 0 and 1 while the polygon is 5000 wide, so dividing it by
  // x alone hardly separates them.
  for (int i = 0; i < 790; ++i) pts.push_back({i % 2, 10 + i});  // all in the first bin
  pts.push_back({5000, 800});
  pts.push_back({5000, 10});
  RecordingDc dc;
  dc.selectPen(platform::Pen::null());
  dc.clear();
  StripFillPolygon(dc, pts.data(), int(pts.size()));
  size_t points = 0;
  for (const auto& piece : polygonsOf(dc)) points += piece.size();
  // Cuts and closing points add to the total, so it may exceed the 792 given points but must not
  // fall below them.
  EXPECT_GE(points, pts.size()) << "every vertex lands in a piece";
}

TEST_F(StripFillTest, StripsAreFilledWithoutAPenAndTheWholePolygonOutlinedOnce) {
  // 380 steps give 2 * 380 + 2 = 762 points, enough to be split, and a count that identifies the
  // outline below.
  const auto pts = staircase(380);
  RecordingDc dc;
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::ColorRef(0xFF)));
  dc.selectBrush(platform::Brush::solid(platform::ColorRef(0xFF00)));
  dc.clear();
  StripFillPolygon(dc, pts.data(), int(pts.size()));
  std::vector<std::string> shape;
  for (const std::string& l : dc.lines()) {
    // The pieces' sizes depend on where the cuts fall; the outline is the polygon as given.
    const std::string head = l.substr(0, l.find(':'));
    // Keeps every line that is not a polygon, and the 762-point outline, under its own name. Other
    // polygons become one common label, so the test fixes the order of calls and not where the
    // cuts fall.
    shape.push_back(head == "Polygon 762" || head.rfind("Polygon", 0) != 0 ? head : "Polygon (piece)");
  }
  EXPECT_EQ(shape, (std::vector<std::string>{"SelectPen pen(null 0 0x00000000)", "Polygon (piece)",
                                             "Polygon (piece)", "SelectPen pen(solid 1 0x000000FF)",
                                             "SelectBrush brush(null)", "Polygon 762",
                                             "SelectBrush brush(solid 0x0000FF00)"}));
}

TEST_F(StripFillTest, XorStripsCoverExactlyThePixelsOfOnePolygon) {
  const auto pts = staircase(380);
  auto draw = [&](bool strips) {
    QImage image(420, 270, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::PainterDc dc(image);
    dc.selectPen(platform::Pen::null());
    dc.selectBrush(platform::Brush::solid(platform::colors::white));
    // White drawn with XOR on white gives black, and a second fill of the same pixel gives white
    // again. Gaps and overlaps between strips therefore both show up as white pixels.
    dc.setRop2(platform::Rop2::XorPen);
    if (strips) StripFillPolygon(dc, pts.data(), int(pts.size()));
    else dc.polygon(pts.data(), int(pts.size()));
    return image;
  };
  const QImage whole = draw(false), pieces = draw(true);
  int black = 0;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x) black += whole.pixel(x, y) == 0xFF000000u;
  // Guards against two equally empty images: each of the 380 columns is at least 250 - 129 = 121
  // pixels high.
  EXPECT_GT(black, 380 * 100);
  EXPECT_TRUE(whole == pieces) << "a gap stays white, a pixel filled twice turns white again";
}

TEST_F(StripFillTest, SlabClipsCloseTheirPiece) {
  std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The slab keeps x from 2 to 5. Corners outside are replaced by the points where edges meet its
  // sides, and the first point is repeated at the end to close the piece.
  ClipToSlabX(square, 2, 5);
  EXPECT_EQ(square, (std::vector<Point>{{2, 0}, {5, 0}, {5, 10}, {2, 10}, {2, 0}}));
  std::vector<Point> triangle{{0, 0}, {10, 10}, {10, 0}};
  ClipToSlabY(triangle, 3, 5);
  // Edge (0,0)-(10,10) meets y = 3 at x 3 and y = 5 at x 5; edge (10,10)-(10,0) at x 10.
  EXPECT_EQ(triangle, (std::vector<Point>{{3, 3}, {5, 5}, {10, 5}, {10, 3}, {3, 3}}));
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The largest 32-bit value
// already counts as out of range and gives 1, as does a value that is not a number.
TEST(StripFill, RoundOrOneGivesOneBeyondTheRange) {
  const std::pair<double, int32_t> cases[] = {
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2147483646.4, 2147483646}, {2147483647.0, 1}, {-3e9, 1}, {NAN, 1}};
  for (const auto& [v, r] : cases) EXPECT_EQ(RoundOrOne(v), r) << v;
}

}  // namespace
}  // namespace mapengine::test
