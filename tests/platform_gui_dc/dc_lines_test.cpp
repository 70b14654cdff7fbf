// Lines of the painting context: end pixels, dash patterns, gaps, wide pens, raster operations.
#include "dcprobe.h"

using namespace dctest;

namespace {

struct LineCase {
  const char* name;
  Point from, to;
};

TEST(DcLines, OnePixelLinesLeaveOutTheirLastPixel) {
  const LineCase cases[] = {
      {"right", {10, 10}, {30, 10}},  {"left", {30, 10}, {10, 10}},   {"down", {10, 10}, {10, 30}},
      {"up", {10, 30}, {10, 10}},     {"diagonal", {10, 10}, {30, 30}}, {"back diagonal", {30, 30}, {10, 10}},
      {"steep", {10, 10}, {14, 30}},  {"shallow", {10, 10}, {30, 15}}, {"anti-diagonal", {30, 10}, {10, 30}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image = whiteImage(50, 50);
    {
      PainterDc dc(image);
      dc.selectPen(Pen(PenStyle::Solid, 1, colors::black));
      dc.moveTo(c.from.x, c.from.y);
      dc.lineTo(c.to.x, c.to.y);
      EXPECT_EQ(dc.currentPosition(), c.to);
    }
    EXPECT_EQ(at(image, c.from.x, c.from.y), colors::black) << "first pixel";
    EXPECT_EQ(at(image, c.to.x, c.to.y), colors::white) << "last pixel";
    int drawn = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) drawn += at(image, x, y) == colors::black;
    EXPECT_EQ(drawn, std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y)));
  }
}

TEST(DcLines, PolylineDrawsEveryVertexButTheLast) {
  QImage image = whiteImage(50, 50);
  {
    PainterDc dc(image);
    const Point pts[] = {{5, 5}, {20, 5}, {20, 20}, {5, 20}};
    dc.polyline(pts, 4);
  }
  EXPECT_EQ(at(image, 5, 5), colors::black);
  EXPECT_EQ(at(image, 20, 5), colors::black);
  EXPECT_EQ(at(image, 20, 20), colors::black);
  EXPECT_EQ(at(image, 6, 20), colors::black);
  EXPECT_EQ(at(image, 5, 20), colors::white);
}

struct DashCase {
  PenStyle style;
  std::vector<int> runs;  // on, off, on, off ... from the start of the line
};

TEST(DcLines, StyledPensUseTheClassicDashLengths) {
  const DashCase cases[] = {
      {PenStyle::Dash, {18, 6, 18, 6, 18, 6}},
      {PenStyle::Dot, {3, 3, 3, 3, 3, 3, 3, 3}},
      {PenStyle::DashDot, {9, 6, 3, 6, 9, 6, 3, 6}},
      {PenStyle::DashDotDot, {9, 3, 3, 3, 3, 3, 9, 3, 3, 3, 3, 3}},
  };
  for (const DashCase& c : cases) {
    SCOPED_TRACE(int(c.style));
    QImage image = whiteImage(120, 20);
    {
      PainterDc dc(image);
      dc.setBackgroundMode(BackgroundMode::Transparent);
      dc.selectPen(Pen(c.style, 1, colors::black));
      // Two connected segments: the pattern runs on across the vertex.
      dc.moveTo(0, 10);
      dc.lineTo(7, 10);
      dc.lineTo(110, 10);
    }
    std::vector<int> runs = runsAlongRow(image, 10, 0, 110, colors::black);
    runs.resize(std::min(runs.size(), c.runs.size()));
    EXPECT_EQ(runs, c.runs);
  }
}

TEST(DcLines, GapsTakeTheBackgroundColourOnlyWhenOpaque) {
  for (BackgroundMode mode : {BackgroundMode::Opaque, BackgroundMode::Transparent}) {
    QImage image = whiteImage(60, 20);
    {
      PainterDc dc(image);
      dc.setBackgroundColour(kBlue);
      dc.setBackgroundMode(mode);
      dc.selectPen(Pen(PenStyle::Dash, 1, kRed));
      dc.moveTo(0, 10);
      dc.lineTo(50, 10);
    }
    EXPECT_EQ(at(image, 5, 10), kRed);
    EXPECT_EQ(at(image, 20, 10), mode == BackgroundMode::Opaque ? kBlue : colors::white);
  }
}

TEST(DcLines, StyledPensWiderThanOnePixelDrawSolidWithRoundCaps) {
  QImage image = whiteImage(120, 40);
  {
    PainterDc dc(image);
    dc.selectPen(Pen(PenStyle::Dot, 5, colors::black));
    dc.moveTo(20, 20);
    dc.lineTo(100, 20);
  }
  for (int x = 20; x <= 100; ++x) ASSERT_EQ(at(image, x, 20), colors::black) << x;
  for (int x = 20; x <= 100; x += 5) {
    EXPECT_EQ(at(image, x, 18), colors::black) << x;
    EXPECT_EQ(at(image, x, 22), colors::black) << x;
  }
  // The round cap reaches half the width beyond the end point, but not its corners.
  EXPECT_EQ(at(image, 102, 20), colors::black);
  EXPECT_EQ(at(image, 104, 24), colors::white);
  EXPECT_EQ(at(image, 104, 16), colors::white);
}

TEST(DcLines, XorTwiceRestoresTheImage) {
  QImage image(120, 120, QImage::Format_RGB32);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) image.setPixel(x, y, qRgb(x * 2, y * 2, (x + y) % 256));
  const QImage before = image.copy();
  {
    PainterDc dc(image);
    dc.setRop2(Rop2::XorPen);
    dc.selectBrush(Brush::solid(ColorRef::rgb(0x55, 0xAA, 0x33)));
    for (int pass = 0; pass < 2; ++pass) {
      dc.selectPen(Pen(PenStyle::Solid, 1, colors::white));
      dc.moveTo(3, 5);
      dc.lineTo(110, 90);
      dc.selectPen(Pen(PenStyle::Dash, 1, kRed));
      dc.rectangle(10, 10, 60, 50);
      dc.selectPen(Pen(PenStyle::Solid, 4, kGreen));
      dc.moveTo(100, 10);
      dc.lineTo(20, 100);
      dc.selectPen(Pen::null());
      dc.ellipse(40, 40, 100, 80);
    }
  }
  EXPECT_EQ(image, before);
}

TEST(DcLines, RasterOperationsOnPens) {
  struct RopCase {
    Rop2 rop;
    ColorRef pen, background, expected;
  };
  const ColorRef d = ColorRef::rgb(0xF0, 0x0F, 0x55);
  const ColorRef p = ColorRef::rgb(0x3C, 0x3C, 0xFF);
  auto rgb = [](uint32_t v) { return ColorRef::fromArgb(v); };
  const uint32_t P = p.toArgb() & 0xFFFFFF, D = d.toArgb() & 0xFFFFFF;
  const RopCase cases[] = {
      {Rop2::Black, p, d, colors::black},         {Rop2::NotMergePen, p, d, rgb(~(P | D))},
      {Rop2::MaskNotPen, p, d, rgb(~P & D)},      {Rop2::NotCopyPen, p, d, rgb(~P)},
      {Rop2::MaskPenNot, p, d, rgb(P & ~D)},      {Rop2::Not, p, d, rgb(~D)},
      {Rop2::XorPen, p, d, rgb(P ^ D)},           {Rop2::NotMaskPen, p, d, rgb(~(P & D))},
      {Rop2::MaskPen, p, d, rgb(P & D)},          {Rop2::NotXorPen, p, d, rgb(~(P ^ D))},
      {Rop2::Nop, p, d, d},                       {Rop2::MergeNotPen, p, d, rgb(~P | D)},
      {Rop2::CopyPen, p, d, p},                   {Rop2::MergePenNot, p, d, rgb(P | ~D)},
      {Rop2::MergePen, p, d, rgb(P | D)},         {Rop2::White, p, d, colors::white},
  };
  EXPECT_EQ(rop2FromCode(7), Rop2::XorPen);
  EXPECT_FALSE(rop2FromCode(0));
  EXPECT_FALSE(rop2FromCode(17));
  for (const RopCase& c : cases) {
    SCOPED_TRACE(toString(c.rop));
    for (int width : {1, 4}) {
      QImage image = whiteImage(40, 40);
      image.fill(c.background.toQColor());
      {
        PainterDc dc(image);
        dc.setRop2(c.rop);
        dc.selectPen(Pen(PenStyle::Solid, width, c.pen));
        dc.moveTo(5, 20);
        dc.lineTo(35, 20);
        // Brushes follow the raster operation too.
        dc.selectPen(Pen::null());
        dc.selectBrush(Brush::solid(c.pen));
        dc.rectangle(10, 28, 20, 38);
      }
      EXPECT_EQ(hex(at(image, 20, 20)), hex(c.expected)) << "pen width " << width;
      EXPECT_EQ(hex(at(image, 15, 32)), hex(c.expected)) << "brush";
      EXPECT_EQ(hex(at(image, 2, 2)), hex(c.background));
    }
  }
}

TEST(DcLines, NotTwiceRestoresAndTextIgnoresRasterOperations) {
  QImage image = whiteImage(60, 60);
  PainterDc dc(image);
  dc.setRop2(Rop2::Not);
  dc.moveTo(0, 30);
  dc.lineTo(60, 30);
  EXPECT_EQ(dc.getPixel(10, 30), colors::black);
  dc.moveTo(0, 30);
  dc.lineTo(60, 30);
  EXPECT_EQ(dc.getPixel(10, 30), colors::white);
  // Text draws in its colour whatever the raster operation (XOR of red on white would be cyan).
  dc.setRop2(Rop2::XorPen);
  dc.setTextColour(kRed);
  dc.setBackgroundMode(BackgroundMode::Transparent);
  Font f;
  f.height = -30;
  dc.selectFont(f);
  dc.textOut(5, 5, "HHH");
  int red = 0, cyan = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      red += at(image, x, y) == kRed;
      cyan += at(image, x, y) == ColorRef::rgb(0, 255, 255);
    }
  EXPECT_GT(red, 50);
  EXPECT_EQ(cyan, 0);
}

TEST(DcLines, PenWidthsUnderAMapping) {
  QImage image = whiteImage(100, 100);
  PainterDc dc(image);
  dc.setMapMode(MapMode::Isotropic);
  dc.setWindowExt(1, 1);
  dc.setViewportExt(5, 5);
  dc.selectPen(Pen(PenStyle::Solid, 0, colors::black));  // width 0: one pixel at any scale
  dc.moveTo(2, 4);
  dc.lineTo(18, 4);
  dc.selectPen(Pen(PenStyle::Solid, 1, colors::black));  // width 1: one logical unit, 5 pixels
  dc.moveTo(2, 12);
  dc.lineTo(18, 12);
  int thin = 0, wide = 0;
  for (int y = 0; y < 100; ++y) {
    thin += at(image, 50, y) == colors::black && y < 40;
    wide += at(image, 50, y) == colors::black && y >= 40;
  }
  EXPECT_EQ(thin, 1);
  EXPECT_EQ(wide, 5);
}

TEST(DcLines, ClipRegionLimitsLines) {
  QImage image = whiteImage(100, 40);
  {
    PainterDc dc(image);
    dc.selectClipRegion(Region::rect({10, 0, 20, 40}).united(Region::rect({50, 0, 60, 40})));
    dc.moveTo(0, 20);
    dc.lineTo(100, 20);
    dc.selectPen(Pen(PenStyle::Solid, 3, colors::black));
    dc.moveTo(0, 30);
    dc.lineTo(100, 30);
  }
  for (int row : {20, 30}) {
    EXPECT_EQ(at(image, 9, row), colors::white);
    EXPECT_EQ(at(image, 10, row), colors::black);
    EXPECT_EQ(at(image, 19, row), colors::black);
    EXPECT_EQ(at(image, 20, row), colors::white);
    EXPECT_EQ(at(image, 35, row), colors::white);
    EXPECT_EQ(at(image, 55, row), colors::black);
    EXPECT_EQ(at(image, 60, row), colors::white);
  }
}

TEST(DcLines, FarAwayCoordinatesAreSafe) {
  QImage image = whiteImage(50, 50);
  PainterDc dc(image);
  dc.moveTo(-2000000000, 25);
  dc.lineTo(2000000000, 25);
  dc.moveTo(-30000, -30000);
  dc.lineTo(30000, 30000);
  EXPECT_EQ(at(image, 10, 10), colors::black);
  const Point pts[] = {{-100000, 5}, {100000, 5}};
  dc.polyline(pts, 2);
  EXPECT_EQ(at(image, 40, 5), colors::black);
}

}  // namespace
