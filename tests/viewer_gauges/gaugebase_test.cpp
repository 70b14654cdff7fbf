// The drawing base of the gauges: geometry, face, scales, labels, needles, text, boxes, and the
// background saver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gaugefixture.h"
#include "platform/draw/recordingdc.h"
#include "viewer/common/backgroundsaver.h"
#include "viewer/common/cgauge.h"
#include "viewer/common/needleshapes.h"

using namespace viewer;
using namespace gaugetest;
using platform::ColorRef;

namespace {

constexpr ColorRef kRed = ColorRef::rgb(255, 0, 0);
constexpr double kPi = 3.14159265358979323846;

std::vector<std::string> linesStarting(const platform::RecordingDc& dc, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : dc.lines())
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

platform::Point pointOf(const std::string& line, const char* format) {
  platform::Point p;
  EXPECT_EQ(std::sscanf(line.c_str(), format, &p.x, &p.y), 2) << line;
  return p;
}

platform::Size arialExtent(platform::Dc& dc, const std::string& text, int tenths) {
  platform::Font f;
  f.height = platform::pointFontHeight(dc, tenths);
  f.face = "Arial";
  const platform::Font old = dc.selectFont(f);
  const platform::Size s = dc.textExtent(text);
  dc.selectFont(old);
  return s;
}

struct Canvas {
  QImage image;
  platform::PainterDc dc;
  explicit Canvas(QImage picture) : image(std::move(picture)), dc(image) {}
};

}  // namespace

TEST(GaugeGeometry, RadiusIsHalfTheShorterSideAndCentreCutsDown) {
  struct Case {
    int x, y, w, h, radius, cx, cy;
  } cases[] = {
      {0, 0, 100, 100, 50, 50, 50},  {10, 20, 100, 50, 25, 60, 45}, {170, 70, 75, 75, 37, 207, 107},
      {3, 4, 101, 99, 49, 53, 53},   {0, 0, 165, 70, 35, 82, 35},
  };
  for (const Case& c : cases) {
    CGauge g;
    g.SetRect(c.x, c.y, c.w, c.h, 1);
    EXPECT_EQ(g.Radius(), c.radius) << c.w << "x" << c.h;
    EXPECT_EQ(g.GetCentre(), (platform::Point{c.cx, c.cy})) << c.w << "x" << c.h;
    EXPECT_EQ(g.GetRect(), (GaugeBox{c.x, c.y, c.w, c.h}));
  }
}

TEST(GaugeFace, RoundFaceIsBlackInsideTheEllipseAndLeavesTheCornersAlone) {
  Canvas c(mapPicture(200, 200));
  const QImage before = c.image.copy();
  CGauge g;
  g.SetDC(&c.dc);
  g.SetRect(50, 40, 100, 100, 1);
  g.DrawFace();
  // Every pixel is either black or as it was; the centre and points just inside the rim are black.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (c.image.pixel(x, y) != before.pixel(x, y)) ASSERT_EQ(pixelAt(c.image, x, y), platform::colors::black);
  for (auto [x, y] : {std::pair{100, 90}, {52, 90}, {147, 90}, {100, 42}, {100, 137}})
    EXPECT_EQ(pixelAt(c.image, x, y), platform::colors::black) << x << "," << y;
  for (auto [x, y] : {std::pair{51, 41}, {148, 41}, {51, 138}, {148, 138}, {49, 90}, {150, 90}})
    EXPECT_EQ(c.image.pixel(x, y), before.pixel(x, y)) << x << "," << y;
}

TEST(GaugeFace, RectangularFaceCoversTheRectangleExactly) {
  Canvas c(mapPicture(200, 120));
  const QImage before = c.image.copy();
  CGauge g;
  g.SetDC(&c.dc);
  g.SetRect(20, 30, 165, 70, 0);
  g.DrawFace();
  const Box b = differingBox(c.image, before);
  EXPECT_EQ(b.x, 20);
  EXPECT_EQ(b.y, 30);
  EXPECT_EQ(b.width, 165);
  EXPECT_EQ(b.height, 70);
  for (int y = 30; y < 100; ++y)
    for (int x = 20; x < 185; ++x) ASSERT_EQ(pixelAt(c.image, x, y), platform::colors::black) << x << "," << y;
}

TEST(GaugeFace, SetPatternBitsLetThePictureShowThrough) {
  // The face is masked with the pattern (AND) and ORed over black: set bits keep the picture.
  platform::Bitmap pattern = platform::Bitmap::create(8, 8, platform::Bitmap::Format::Mono);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pattern.setIndex(x, y, (x + y) % 2);
  Canvas c(mapPicture(120, 120));
  const QImage before = c.image.copy();
  CGauge g;
  g.SetDC(&c.dc);
  g.SetFacePattern(pattern);
  g.SetRect(10, 13, 100, 100, 0);
  g.DrawFace();
  for (int y = 13; y < 113; ++y)
    for (int x = 10; x < 110; ++x) {
      const bool set = ((x - 10) + (y - 13)) % 2 == 1;  // the pattern starts at the face's corner
      if (set)
        ASSERT_EQ(c.image.pixel(x, y), before.pixel(x, y)) << x << "," << y;
      else
        ASSERT_EQ(pixelAt(c.image, x, y), platform::colors::black) << x << "," << y;
    }
}

TEST(GaugeScale, SixtyIntervalsDrawSixtyOneTicksClockwiseFromStraightUp) {
  platform::RecordingDc dc;
  CGauge g;
  g.SetDC(&dc);
  g.SetRect(0, 0, 100, 100, 1);
  g.SetScaleColor(ColorRef::rgb(0, 255, 255));
  g.DrawScale(60, 0.1, 0, 360);
  const auto moves = linesStarting(dc, "MoveTo"), lines = linesStarting(dc, "LineTo");
  ASSERT_EQ(moves.size(), 61u);
  ASSERT_EQ(lines.size(), 61u);
  for (int i = 0; i <= 60; ++i) {
    const double a = i * 6 * kPi / 180;  // clockwise from up, y down
    const platform::Point inner = pointOf(moves[i], "MoveTo %d,%d");
    const platform::Point outer = pointOf(lines[i], "LineTo %d,%d");
    // Within the pixel that cutting toward zero may lose.
    EXPECT_NEAR(outer.x, 50 + 50 * std::sin(a), 1.001) << "tick " << i;
    EXPECT_NEAR(outer.y, 50 - 50 * std::cos(a), 1.001) << "tick " << i;
    EXPECT_NEAR(inner.x, 50 + 45 * std::sin(a), 1.001) << "tick " << i;
    EXPECT_NEAR(inner.y, 50 - 45 * std::cos(a), 1.001) << "tick " << i;
  }
  // The first and the last tick stand on the same spot, straight up, from 0.9 of the radius.
  EXPECT_EQ(pointOf(moves.front(), "MoveTo %d,%d"), (platform::Point{50, 5}));
  EXPECT_EQ(pointOf(lines.front(), "LineTo %d,%d"), (platform::Point{50, 0}));
  EXPECT_EQ(lines.front().substr(0, 12), lines.back().substr(0, 12));
  EXPECT_EQ(moves.front(), moves.back());
  // The scale pen in the scale colour, and the previous pen back afterwards.
  EXPECT_NE(dc.text().find("SelectPen pen(solid 1 0x00FFFF00)"), std::string::npos) << dc.text();
  EXPECT_EQ(dc.pen(), platform::Pen());
}

TEST(GaugeScale, ArcScaleAndCountsThatDrawNothing) {
  platform::RecordingDc dc;
  CGauge g;
  g.SetDC(&dc);
  g.SetRect(0, 0, 100, 100, 1);
  g.DrawScale(16, 0.1, -135, 135);
  const auto lines = linesStarting(dc, "LineTo");
  ASSERT_EQ(lines.size(), 17u);
  const platform::Point first = pointOf(lines.front(), "LineTo %d,%d"), last = pointOf(lines.back(), "LineTo %d,%d");
  EXPECT_LT(first.x, 50);  // -135: lower left
  EXPECT_GT(first.y, 50);
  EXPECT_GT(last.x, 50);  // +135: lower right
  EXPECT_GT(last.y, 50);
  dc.clear();
  g.DrawScale(0, 0.1, 0, 360);  // no intervals: nothing, and no division by zero
  g.DrawScale(-1, 0.1, 0, 360);
  EXPECT_TRUE(linesStarting(dc, "LineTo").empty());
}

TEST(GaugeScale, LabelsStandCentredAtTheirAngleAndDistance) {
  platform::RecordingDc dc;
  CGauge g;
  g.SetDC(&dc);
  g.SetRect(0, 0, 100, 100, 1);
  const int h = arialExtent(dc, "N", 70).height;
  struct Case {
    int angle, x, y;
  } cases[] = {{0, 50, 20 - h / 2}, {90, 80, 50 - h / 2}, {180, 50, 80 - h / 2}, {270, 20, 50 - h / 2}};
  for (const Case& c : cases) {
    dc.clear();
    g.DrawScaleLabel(c.angle, 0.6, ColorRef::rgb(255, 0, 255), "N");
    const auto out = linesStarting(dc, "TextOut");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(pointOf(out[0], "TextOut %d,%d"), (platform::Point{c.x, c.y})) << c.angle;
  }
  // The label's colour, centring and transparency stay set; the font does not.
  EXPECT_EQ(dc.textColour(), ColorRef::rgb(255, 0, 255));
  EXPECT_EQ(dc.textAlign(), platform::textalign::Centre);
  EXPECT_EQ(dc.backgroundMode(), platform::BackgroundMode::Transparent);
  EXPECT_EQ(dc.font(), platform::stockFont());
}

TEST(GaugeNeedle, TwoPointsAreALineAndSixAreOutlinedThroughAllAndFilledFromFive) {
  platform::RecordingDc dc;
  CGauge g;
  g.SetDC(&dc);
  g.SetRect(0, 0, 100, 100, 1);
  g.DrawNeedle(needles::kSecondHand, 2, 90);
  EXPECT_EQ(linesStarting(dc, "LineTo").size(), 1u);
  EXPECT_TRUE(linesStarting(dc, "FillRgn").empty());
  EXPECT_TRUE(linesStarting(dc, "SelectBrush").empty());
  // The second hand at 90 degrees runs right from 0.1 to 0.9 of the radius.
  EXPECT_EQ(pointOf(linesStarting(dc, "MoveTo")[0], "MoveTo %d,%d"), (platform::Point{55, 50}));
  EXPECT_EQ(pointOf(linesStarting(dc, "LineTo")[0], "LineTo %d,%d"), (platform::Point{95, 50}));

  dc.clear();
  g.DrawNeedle(needles::kSlim, 6, 0);
  EXPECT_EQ(linesStarting(dc, "LineTo").size(), 5u);
  const auto fills = linesStarting(dc, "FillRgn");
  ASSERT_EQ(fills.size(), 1u);
  // The fill region is the polygon of the first five points.
  std::vector<platform::Point> pts{pointOf(linesStarting(dc, "MoveTo")[0], "MoveTo %d,%d")};
  for (const std::string& l : linesStarting(dc, "LineTo")) pts.push_back(pointOf(l, "LineTo %d,%d"));
  ASSERT_EQ(pts.size(), 6u);
  EXPECT_EQ(pts.front(), pts.back());
  EXPECT_EQ(pts[3], (platform::Point{50, 5}));  // the tip at 0.9 of the radius, straight up
  const std::string region = platform::RecordingDc::format(platform::Region::polygon(pts.data(), 5));
  EXPECT_NE(fills[0].find(region), std::string::npos) << fills[0] << " / " << region;
  EXPECT_EQ(dc.pen(), platform::Pen());
}

TEST(GaugeNeedle, NeedlePointsAtItsAngleInTheNeedleColour) {
  struct Case {
    float angle;
    int tipX, tipY, backX, backY;  // a pixel along the needle and one behind the centre
  } cases[] = {{0, 50, 15, 50, 60}, {90, 85, 50, 40, 50}, {180, 50, 85, 50, 40}, {270, 15, 50, 60, 50}};
  for (const Case& k : cases) {
    QImage white(100, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    Canvas c(white);
    CGauge g;
    g.SetDC(&c.dc);
    g.SetRect(0, 0, 100, 100, 1);
    g.SetNeedleColor(kRed);
    g.DrawNeedle(needles::kSlim, 6, k.angle);
    EXPECT_EQ(pixelAt(c.image, k.tipX, k.tipY), kRed) << k.angle;
    EXPECT_EQ(pixelAt(c.image, k.backX, k.backY), platform::colors::white) << k.angle;
  }
  // A value that is not a number draws nothing.
  platform::RecordingDc dc;
  CGauge g;
  g.SetDC(&dc);
  g.SetRect(0, 0, 100, 100, 1);
  g.DrawNeedle(needles::kSlim, 6, std::nanf(""));
  EXPECT_TRUE(dc.lines().empty());
}

TEST(GaugeText, SixBlanksPaintABlackBoxAndOtherTextOnlyItsGlyphs) {
  QImage white(100, 100, QImage::Format_RGB32);
  white.fill(Qt::white);
  {
    Canvas c(white);
    CGauge g;
    g.SetDC(&c.dc);
    g.SetRect(0, 0, 100, 100, 1);
    g.SetTextColor(ColorRef::rgb(0, 255, 0));
    g.DrawText("      ", 20, 80);
    const platform::Size blanks = arialExtent(c.dc, "      ", 80);
    ASSERT_GT(blanks.width, 0);
    const Box b = differingBox(c.image, white);
    EXPECT_EQ(b.x, 50 - blanks.width / 2);
    EXPECT_EQ(b.y, 30);
    EXPECT_EQ(b.width, blanks.width);
    EXPECT_EQ(b.height, blanks.height);
    for (int y = b.y; y < b.y + b.height; ++y)
      for (int x = b.x; x < b.x + b.width; ++x) ASSERT_EQ(pixelAt(c.image, x, y), platform::colors::black);
    EXPECT_EQ(c.dc.backgroundColour(), platform::colors::white);  // the previous colour is back
  }
  {
    Canvas c(white);
    CGauge g;
    g.SetDC(&c.dc);
    g.SetRect(0, 0, 100, 100, 1);
    g.SetTextColor(ColorRef::rgb(0, 255, 0));
    g.DrawText("am", 20, 80);
    const platform::Size am = arialExtent(c.dc, "am", 80);
    int changed = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (c.image.pixel(x, y) != white.pixel(x, y)) {
          ++changed;
          ASSERT_EQ(pixelAt(c.image, x, y), ColorRef::rgb(0, 255, 0));
          EXPECT_GE(y, 30);
          EXPECT_LT(y, 30 + am.height);
        }
    EXPECT_GT(changed, 10);
    EXPECT_LT(changed, am.width * am.height);  // glyphs, not a box
  }
}

TEST(GaugeText, MeasureIsTwiceTheExtent) {
  platform::RecordingDc dc;
  CGauge g;
  g.SetDC(&dc);
  g.SetRect(0, 0, 100, 50, 0);
  platform::Size size;
  g.MeasureText("1:59:30", size, 80);
  const platform::Size one = arialExtent(dc, "1:59:30", 80);
  EXPECT_EQ(size.width, 2 * one.width);
  EXPECT_EQ(size.height, 2 * one.height);
  EXPECT_EQ(dc.font(), platform::stockFont());
}

TEST(GaugeBoxes, PlaceBoxCoversTheNeedleWithItsMargin) {
  // Radius 50, centre (50, 50); expected values worked out from the rule by hand.
  struct Case {
    float angle, fraction;
    GaugeBox box;
  } cases[] = {
      {90, 0, {49, 47, 52, 6}},          // (cx, cy - 2, 50, 4), margin 2
      {45, 0.06f, {48, 13, 40, 40}},     // (cx, cy - 35, 35, 35), margin 5
      {0, 0.06f, {47, -2, 8, 55}},       // width 3 above the centre, margin 5
      {180, 0.16f, {41, 45, 18, 60}},    // width 8 below the centre, margin 10
      {270, 0, {-1, 47, 52, 6}},         // height 4 left of the centre
      {360, 0, {49, -1, 2, 52}},         // not exactly 0: the general rule, a zero-wide box
      {-90, 0, {0, 49, 51, 2}},          // dx = trunc(-49.5) = -49
      {225, 0.06f, {14, 48, 39, 39}},    // dx = dy = trunc(-34.86) = -34
      {450, 0.06f, {48, 48, 55, 5}},     // like 90 by the general rule: (cx, cy, 50, 0)
  };
  CGauge g;
  g.SetRect(0, 0, 100, 100, 1);
  for (const Case& c : cases) {
    GaugeBox b;
    g.PlaceBox(c.angle, c.fraction, b);
    EXPECT_EQ(b, c.box) << c.angle << " / " << c.fraction << ": " << b.x << "," << b.y << " " << b.width << "x"
                        << b.height;
  }
  EXPECT_EQ(joinBoxes({0, 0, 10, 10}, {5, -5, 10, 10}), (GaugeBox{0, -5, 15, 15}));
}

TEST(BackgroundSaver, RoundTripRestoresThePixelsOnce) {
  Canvas c(mapPicture(120, 100));
  const QImage before = c.image.copy();
  CBackgroundSaver saver;
  saver.SetDC(&c.dc);
  saver.Save(-10, 20, 60, 50);  // partly off the surface
  EXPECT_EQ(saver.IsSaved(), 1);
  c.dc.fillRect({0, 0, 120, 100}, platform::Brush::solid(kRed));
  saver.Restore();
  EXPECT_EQ(saver.IsSaved(), 0);
  const Box b = differingBox(c.image, before);
  // Only outside the saved area does the red stay.
  for (int y = 20; y < 70; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(c.image.pixel(x, y), before.pixel(x, y)) << x << "," << y;
  EXPECT_EQ(b.width, 120);
  // A second Restore draws nothing.
  c.dc.fillRect({0, 0, 120, 100}, platform::Brush::solid(kRed));
  const QImage red = c.image.copy();
  saver.Restore();
  EXPECT_EQ(differingPixels(c.image, red), 0);
}

TEST(BackgroundSaver, NothingWithoutSaveOrContextAndDiscardDrawsNothing) {
  platform::RecordingDc dc;
  CBackgroundSaver saver;
  saver.Restore();  // no context, nothing saved
  saver.Save(0, 0, 10, 10);  // no context: nothing kept
  EXPECT_EQ(saver.IsSaved(), 0);
  saver.SetDC(&dc);
  saver.Restore();
  EXPECT_TRUE(linesStarting(dc, "BitBlt").empty());
  saver.Save(0, 0, 10, 10);
  EXPECT_EQ(saver.IsSaved(), 1);
  saver.Discard();
  EXPECT_EQ(saver.IsSaved(), 0);
  saver.Restore();
  EXPECT_TRUE(linesStarting(dc, "BitBlt").empty());
}

TEST(BackgroundSaver, ANewSaveReplacesTheOldWithoutDrawingIt) {
  Canvas c(mapPicture(100, 100));
  const QImage before = c.image.copy();
  CBackgroundSaver saver;
  saver.SetDC(&c.dc);
  saver.Save(0, 0, 20, 20);
  saver.Save(50, 50, 20, 20);
  EXPECT_EQ(saver.SavedArea(), (platform::Rect{50, 50, 70, 70}));
  c.dc.fillRect({0, 0, 100, 100}, platform::Brush::solid(kRed));
  saver.Restore();
  EXPECT_EQ(pixelAt(c.image, 5, 5), kRed);
  EXPECT_EQ(c.image.pixel(55, 55), before.pixel(55, 55));
}
