// Filled figures: rectangle and ellipse edges, the null-pen shrink, hatch brushes, regions.
#include "dcprobe.h"

using namespace dctest;

namespace {

struct Probe {
  int x, y;
  ColorRef expected;
};

struct ShapeCase {
  const char* name;
  bool pen;
  void (*draw)(Dc&);
  std::vector<Probe> probes;
};

TEST(DcFills, EdgesOfRectanglesAndEllipsesWithAndWithoutAPen) {
  const ShapeCase cases[] = {
      {"rectangle with pen", true, [](Dc& dc) { dc.rectangle(10, 10, 30, 20); },
       {{10, 10, colors::black}, {29, 10, colors::black}, {29, 19, colors::black}, {10, 19, colors::black},
        {30, 15, colors::white}, {20, 20, colors::white}, {11, 11, kRed}, {28, 18, kRed}, {9, 15, colors::white}}},
      {"rectangle without pen", false, [](Dc& dc) { dc.rectangle(10, 10, 30, 20); },
       {{10, 10, kRed}, {28, 18, kRed}, {29, 15, colors::white}, {20, 19, colors::white}, {9, 15, colors::white},
        {20, 9, colors::white}}},
      {"ellipse with pen", true, [](Dc& dc) { dc.ellipse(10, 10, 51, 31); },
       {{10, 20, colors::black}, {50, 20, colors::black}, {30, 10, colors::black}, {30, 30, colors::black},
        {51, 20, colors::white}, {30, 31, colors::white}, {9, 20, colors::white}, {30, 20, kRed}}},
      {"ellipse without pen", false, [](Dc& dc) { dc.ellipse(10, 10, 51, 31); },
       {{11, 20, kRed}, {49, 20, kRed}, {50, 20, colors::white}, {30, 30, colors::white}, {30, 20, kRed}}},
      {"round rectangle with pen", true, [](Dc& dc) { dc.roundRect(10, 10, 40, 30, 10, 10); },
       {{20, 10, colors::black}, {39, 20, colors::black}, {40, 20, colors::white}, {20, 30, colors::white},
        {10, 10, colors::white}, {25, 20, kRed}}},
      {"polygon with pen", true,
       [](Dc& dc) {
         const Point pts[] = {{10, 10}, {40, 10}, {40, 30}, {10, 30}};
         dc.polygon(pts, 4);
       },
       {{10, 10, colors::black}, {40, 10, colors::black}, {40, 30, colors::black}, {41, 20, colors::white},
        {25, 20, kRed}}},
      {"polygon without pen", false,
       [](Dc& dc) {
         const Point pts[] = {{10, 10}, {40, 10}, {40, 30}, {10, 30}};
         dc.polygon(pts, 4);
       },
       {{10, 10, kRed}, {39, 29, kRed}, {40, 20, colors::white}, {25, 30, colors::white}}},
      {"pie", true, [](Dc& dc) { dc.pie(10, 10, 51, 51, 60, 30, 30, 0); },
       {{40, 20, kRed}, {20, 40, colors::white}, {20, 20, colors::white}, {40, 40, colors::white}}},
      {"arc", true, [](Dc& dc) { dc.arc(10, 10, 51, 51, 60, 30, 30, 0); },
       {{49, 28, colors::black}, {30, 10, colors::black}, {10, 30, colors::white}, {30, 50, colors::white},
        {40, 20, colors::white}}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image = whiteImage(60, 60);
    {
      PainterDc dc(image);
      dc.selectPen(c.pen ? Pen(PenStyle::Solid, 1, colors::black) : Pen::null());
      dc.selectBrush(Brush::solid(kRed));
      c.draw(dc);
    }
    for (const Probe& p : c.probes) EXPECT_EQ(hex(at(image, p.x, p.y)), hex(p.expected)) << p.x << "," << p.y;
  }
}

TEST(DcFills, PolyPolygonFillsByTheAlternateRule) {
  QImage image = whiteImage(60, 60);
  {
    PainterDc dc(image);
    dc.selectPen(Pen::null());
    dc.selectBrush(Brush::solid(kBlue));
    const Point pts[] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {10, 10}, {40, 10}, {40, 40}, {10, 40}};
    const int counts[] = {4, 4};
    dc.polyPolygon(pts, counts, 2);
  }
  EXPECT_EQ(at(image, 5, 5), kBlue);
  EXPECT_EQ(at(image, 25, 25), colors::white);  // inside both rings: a hole
}

struct HatchCase {
  HatchStyle style;
  std::vector<Point> on;
  std::vector<Point> off;
};

TEST(DcFills, HatchesRepeatEveryEightPixelsFromTheDeviceOrigin) {
  const HatchCase cases[] = {
      {HatchStyle::Horizontal, {{13, 16}, {31, 24}, {17, 40}}, {{13, 17}, {13, 23}, {20, 20}}},
      {HatchStyle::Vertical, {{16, 13}, {24, 31}, {40, 17}}, {{17, 13}, {23, 13}, {20, 20}}},
      {HatchStyle::ForwardDiagonal, {{16, 16}, {17, 17}, {24, 16}, {19, 27}}, {{17, 16}, {16, 17}}},
      {HatchStyle::BackwardDiagonal, {{16, 23}, {23, 16}, {24, 23}, {20, 19}}, {{16, 16}, {20, 20}}},
      {HatchStyle::Cross, {{16, 13}, {13, 16}, {24, 24}}, {{17, 17}, {21, 22}}},
      {HatchStyle::DiagonalCross, {{16, 16}, {16, 23}, {20, 19}}, {{17, 16}, {18, 20}}},
  };
  for (const HatchCase& c : cases) {
    SCOPED_TRACE(int(c.style));
    QImage image = whiteImage(60, 60);
    {
      PainterDc dc(image);
      dc.setBackgroundMode(BackgroundMode::Transparent);
      // The figure starts off the 8-pixel grid and the mapping moves it: the hatch stays put.
      dc.setViewportOrg(3, 5);
      dc.fillRect({8, 6, 50, 50}, Brush::hatch(c.style, colors::black));
    }
    for (Point p : c.on) EXPECT_EQ(at(image, p.x, p.y), colors::black) << p.x << "," << p.y;
    for (Point p : c.off) EXPECT_EQ(at(image, p.x, p.y), colors::white) << p.x << "," << p.y;
    EXPECT_EQ(at(image, 10, 10), colors::white);  // outside the rectangle
  }
}

TEST(DcFills, HatchBackgroundFollowsTheBackgroundMode) {
  for (BackgroundMode mode : {BackgroundMode::Opaque, BackgroundMode::Transparent}) {
    QImage image = whiteImage(40, 40);
    image.fill(Qt::green);
    {
      PainterDc dc(image);
      dc.setBackgroundMode(mode);
      dc.setBackgroundColour(kBlue);
      dc.selectPen(Pen::null());
      dc.selectBrush(Brush::hatch(HatchStyle::Horizontal, kRed));
      dc.rectangle(0, 0, 33, 33);
    }
    EXPECT_EQ(at(image, 5, 8), kRed);
    EXPECT_EQ(at(image, 5, 9), mode == BackgroundMode::Opaque ? kBlue : kGreen);
  }
}

TEST(DcFills, FillRegionAndClipToARegion) {
  QImage image = whiteImage(80, 80);
  {
    PainterDc dc(image);
    const Region circle = Region::ellipse({10, 10, 51, 51});
    dc.selectClipRegion(circle);
    dc.fillRect({0, 0, 80, 80}, Brush::solid(kBlue));
    dc.removeClip();
    const Point tri[] = {{60, 60}, {79, 60}, {60, 79}};
    dc.fillRegion(Region::polygon(tri, 3), Brush::solid(kRed));
  }
  EXPECT_EQ(at(image, 30, 30), kBlue);
  EXPECT_EQ(at(image, 12, 30), kBlue);
  EXPECT_EQ(at(image, 12, 12), colors::white);
  EXPECT_EQ(at(image, 55, 30), colors::white);
  EXPECT_EQ(at(image, 62, 62), kRed);
  EXPECT_EQ(at(image, 78, 78), colors::white);
}

TEST(DcFills, FrameRectAndPatBlt) {
  QImage image = whiteImage(60, 60);
  {
    PainterDc dc(image);
    dc.frameRect({10, 10, 30, 30}, Brush::solid(kRed));
    dc.selectBrush(Brush::solid(kBlue));
    dc.patBlt(40, 40, 10, 10, BlitOp::PatCopy);
    dc.patBlt(45, 45, 10, 10, BlitOp::DstInvert);
  }
  EXPECT_EQ(at(image, 10, 10), kRed);
  EXPECT_EQ(at(image, 29, 29), kRed);
  EXPECT_EQ(at(image, 30, 30), colors::white);
  EXPECT_EQ(at(image, 20, 20), colors::white);
  EXPECT_EQ(at(image, 41, 41), kBlue);
  EXPECT_EQ(at(image, 46, 46), ColorRef::rgb(255, 255, 0));  // inverted blue
  EXPECT_EQ(at(image, 52, 52), colors::black);               // inverted white
}

TEST(DcFills, MonochromePatternBrushTakesTextAndBackgroundColours) {
  Bitmap pattern = Bitmap::create(8, 8, Bitmap::Format::Mono);
  pattern.setIndex(1, 0, 1);
  QImage image = whiteImage(20, 20);
  {
    PainterDc dc(image);
    dc.setTextColour(kRed);
    dc.setBackgroundColour(kBlue);
    dc.fillRect({0, 0, 16, 16}, Brush::pattern(pattern));
  }
  EXPECT_EQ(at(image, 0, 0), kRed);
  EXPECT_EQ(at(image, 1, 0), kBlue);
  EXPECT_EQ(at(image, 9, 8), kBlue);
  EXPECT_EQ(at(image, 9, 9), kRed);
}

}  // namespace
