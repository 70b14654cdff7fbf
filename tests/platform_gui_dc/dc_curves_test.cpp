// Bezier curves, blocks of pixel rows and per-character widths on the painting context, and how
// the recording context writes them down.
#include "dcprobe.h"

#include "platform/draw/recordingdc.h"

#include <cmath>
#include <iterator>
#include <tuple>

using namespace dctest;

namespace {

// A point of the cubic curve at t, from the curve's formula.
QPointF cubic(const Point p[4], double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
}

// `image` after `paint` drew on it: straight on its pixels, or through a painter as a printer page
// is drawn.
template <class F>
QImage paintedOn(QImage image, bool throughPainter, F&& paint) {
  if (throughPainter) {
    PainterDc dc(static_cast<QPaintDevice&>(image), true);
    paint(dc);
  } else {
    PainterDc dc(image);
    paint(dc);
  }
  return image;
}

// Whether a pen pixel lies within `r` pixels of (x, y).
bool inkNear(const QImage& img, QPointF at, int r, ColorRef pen) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      const int x = int(std::lround(at.x())) + dx, y = int(std::lround(at.y())) + dy;
      if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && dctest::at(img, x, y) == pen) return true;
    }
  return false;
}

TEST(DcCurves, ABezierFollowsItsCurveAndNotItsControlPolygon) {
  QImage img = whiteImage(220, 220);
  PainterDc dc(img);
  dc.selectPen(Pen(PenStyle::Solid, 0, kBlue));
  const Point p[4] = {{10, 200}, {10, 10}, {200, 10}, {200, 200}};
  dc.polyBezier(p, 4);
  for (double t = 0.0; t <= 1.0; t += 0.05) EXPECT_TRUE(inkNear(img, cubic(p, t), 1, kBlue)) << "t=" << t;
  // The curve stays well inside its control points: nothing at the corner control points.
  EXPECT_FALSE(inkNear(img, QPointF(12, 12), 5, kBlue));
  EXPECT_FALSE(inkNear(img, QPointF(198, 12), 5, kBlue));
  // Nothing is drawn for an incomplete curve.
  QImage empty = whiteImage(50, 50);
  PainterDc dc2(empty);
  dc2.polyBezier(p, 3);
  EXPECT_EQ(empty, whiteImage(50, 50));
}

TEST(DcCurves, BezierToStartsAtTheCurrentPositionAndEndsThere) {
  QImage img = whiteImage(120, 120);
  PainterDc dc(img);
  dc.selectPen(Pen(PenStyle::Solid, 0, kRed));
  dc.moveTo(10, 60);
  const Point rest[6] = {{30, 10}, {50, 10}, {60, 60}, {70, 110}, {90, 110}, {110, 60}};
  dc.polyBezierTo(rest, 6);
  EXPECT_EQ(dc.currentPosition(), (Point{110, 60}));
  const Point first[4] = {{10, 60}, {30, 10}, {50, 10}, {60, 60}};
  const Point second[4] = {{60, 60}, {70, 110}, {90, 110}, {110, 60}};
  EXPECT_TRUE(inkNear(img, cubic(first, 0.5), 1, kRed));
  EXPECT_TRUE(inkNear(img, cubic(second, 0.5), 1, kRed));
}

TEST(DcCurves, PixelRowsAreCopiedUnscaledClippedAndEitherWayUp) {
  // A 4 by 3 block whose pixels say where they are: red = column * 60, green = row * 100.
  std::vector<uint32_t> block;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) block.push_back(uint32_t(c * 60) << 16 | uint32_t(r * 100) << 8 | 7u);
  QImage img = whiteImage(20, 20);
  PainterDc dc(img);
  dc.drawPixelRows(5, 6, 4, 3, block.data(), 4);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(at(img, 5 + c, 6 + r), ColorRef::rgb(c * 60, r * 100, 7)) << r << "," << c;
  EXPECT_EQ(at(img, 9, 6), colors::white);
  // Bottom-up data: start at the last row and step back.
  QImage flipped = whiteImage(20, 20);
  PainterDc dcf(flipped);
  dcf.drawPixelRows(0, 0, 4, 3, block.data() + 8, -4);
  EXPECT_EQ(at(flipped, 1, 0), ColorRef::rgb(60, 200, 7));
  EXPECT_EQ(at(flipped, 1, 2), ColorRef::rgb(60, 0, 7));
  // The clip holds, the logical origin moves the block, the surface's edge cuts it.
  QImage clipped = whiteImage(20, 20);
  PainterDc dcc(clipped);
  dcc.intersectClipRect({0, 0, 7, 20});
  dcc.setWindowOrg(-10, 0);
  dcc.drawPixelRows(-6, 0, 4, 3, block.data(), 4);  // lands at device x 4..7; the clip ends before 7
  EXPECT_EQ(at(clipped, 4, 0), ColorRef::rgb(0, 0, 7));
  EXPECT_EQ(at(clipped, 6, 1), ColorRef::rgb(120, 100, 7));
  EXPECT_EQ(at(clipped, 7, 0), colors::white);
  EXPECT_EQ(at(clipped, 3, 0), colors::white);
  QImage edge = whiteImage(6, 6);
  PainterDc dce(edge);
  dce.drawPixelRows(4, 4, 4, 3, block.data(), 4);
  EXPECT_EQ(at(edge, 5, 5), ColorRef::rgb(60, 100, 7));
}

TEST(DcCurves, PixelRowsThroughAPainterMatchTheFastPath) {
  std::vector<uint32_t> block(16 * 10);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
  QImage fast = whiteImage(40, 30);
  PainterDc(fast).drawPixelRows(3, 4, 16, 10, block.data(), 16);
  // Through a painter (the way a printer page is drawn).
  QImage viaPainter = whiteImage(40, 30);
  {
    PainterDc dc(static_cast<QPaintDevice&>(viaPainter), true);
    dc.drawPixelRows(3, 4, 16, 10, block.data(), 16);
  }
  EXPECT_EQ(fast, viaPainter);
}

// Runs given in one call draw what the same runs draw one by one: under a many-sided clip and a
// moved origin, off every edge, on 32-bit, 8-bit and monochrome targets and through a painter.
TEST(DcCurves, PixelRunsInOneCallMatchRunsDrawnOneByOne) {
  std::vector<uint32_t> pixels(64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
  const std::vector<Dc::PixelRun> runs = {
      {2, 3, 10, pixels.data()},       {-5, 4, 12, pixels.data() + 3}, {20, 5, 30, pixels.data() + 1},
      {6, -1, 5, pixels.data()},       {6, 29, 5, pixels.data()},      {0, 12, 0, pixels.data()},
      {4, 14, 20, nullptr},            {1, 7, 36, pixels.data() + 20}, {10, 7, 3, pixels.data() + 40},
  };
  auto draw = [&](const QImage& image, bool oneCall, bool painterOnly) {
    return paintedOn(image, painterOnly, [&](PainterDc& dc) {
      dc.setWindowOrg(-1, 1);
      dc.selectClipRegion(Region::rect({0, 0, 15, 9}).united(Region::rect({20, 4, 33, 20})));
      if (oneCall) dc.drawPixelRuns(runs.data(), runs.size());
      else
        for (const Dc::PixelRun& r : runs) dc.drawPixelRows(r.x, r.y, r.width, 1, r.pixels, 0);
    });
  };
  const QImage base = whiteImage(32, 24);
  // A monochrome target as the contexts make them: 0 black, 1 white.
  QImage mono(32, 24, QImage::Format_Mono);
  mono.setColorTable({0xFF000000u, 0xFFFFFFFFu});
  mono.fill(1);
  for (const QImage& target : {base, base.convertToFormat(QImage::Format_Indexed8), mono})
    EXPECT_EQ(draw(target, true, false), draw(target, false, false)) << target.format();
  EXPECT_EQ(draw(base, true, true), draw(base, false, true));
  EXPECT_NE(draw(base, true, false), base);
}

// Across a gap in the clip the copy resumes with the pixel that belongs to the column, for a block
// of rows and for runs that start or end exactly at a span's edge; checked by hand and against the
// painter's own clipping.
TEST(DcCurves, PixelRowsAndRunsResumeAtTheirOwnPixelAcrossAClipGap) {
  std::vector<uint32_t> pixels(32);
  for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = (i * 8) << 16 | 0x0307u;
  auto px = [](int i) { return ColorRef::rgb(i * 8, 3, 7); };
  auto draw = [&](bool painterOnly) {
    return paintedOn(whiteImage(28, 8), painterOnly, [&](PainterDc& dc) {
      // Device columns 0..9 and 14..23; the surface goes on to column 27.
      dc.selectClipRegion(Region::rect({0, 0, 10, 6}).united(Region::rect({14, 0, 24, 6})));
      dc.drawPixelRows(6, 0, 12, 2, pixels.data(), 16);  // columns 6..17 of rows 0 and 1
      const Dc::PixelRun runs[] = {
          {9, 3, 5, pixels.data()},    // ends in the gap: only column 9
          {14, 4, 10, pixels.data()},  // exactly the second span
          {10, 5, 4, pixels.data()},   // exactly the gap: nothing
      };
      dc.drawPixelRuns(runs, std::size(runs));
    });
  };
  const QImage img = draw(false);
  const std::vector<std::tuple<int, int, ColorRef>> want = {
      {5, 0, colors::white}, {6, 0, px(0)},          {9, 0, px(3)},  {10, 0, colors::white},
      {13, 0, colors::white}, {14, 0, px(8)},        {17, 0, px(11)}, {18, 0, colors::white},
      {6, 1, px(16)},         {14, 1, px(24)},       {9, 3, px(0)},  {10, 3, colors::white},
      {13, 4, colors::white}, {14, 4, px(0)},        {23, 4, px(9)}, {24, 4, colors::white},
  };
  for (const auto& [x, y, colour] : want) EXPECT_EQ(at(img, x, y), colour) << x << "," << y;
  for (int x = 0; x < 28; ++x) EXPECT_EQ(at(img, x, 5), colors::white) << x;
  EXPECT_EQ(img, draw(true));
}

TEST(DcCurves, AMonochromeTargetKeepsItsOwnColourTable) {
  // Qt's conversions make monochrome images with 0 white and 1 black: drawing a small black box must
  // leave every other pixel as it was, call after call.
  QImage mono = whiteImage(16, 8).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  ASSERT_EQ(mono.colorCount(), 2);
  const int white = mono.color(0) == 0xFFFFFFFFu ? 0 : 1;
  for (int call = 0; call < 3; ++call) {
    PainterDc dc(mono);
    dc.fillRect({0, 0, 2, 2}, Brush::solid(ColorRef::rgb(0, 0, 0)));
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(mono.pixelIndex(x, y), (x < 2 && y < 2) ? 1 - white : white) << x << "," << y;
}

TEST(DcCurves, CharacterWidthsAreEachCharactersOwnAdvance) {
  QImage img = whiteImage(10, 10);
  PainterDc dc(img);
  Font f;
  f.face = "Arial";
  f.height = -20;
  dc.selectFont(f);
  const std::vector<int> w = dc.charWidths("iW i");
  ASSERT_EQ(w.size(), 4u);
  EXPECT_LT(w[0], w[1]) << "i is narrower than W";
  EXPECT_EQ(w[0], w[3]);
  EXPECT_EQ(w[0], dc.textExtent("i").width);
  EXPECT_EQ(w[1], dc.textExtent("W").width);
  // One width per character, not per byte.
  EXPECT_EQ(dc.charWidths("\xc3\xa4\xe2\x82\xac").size(), 2u);
  // Twice the mapping, half the logical width.
  dc.setMapMode(MapMode::Anisotropic);
  dc.setWindowExt(200, 200);
  dc.setViewportExt(100, 100);
  const std::vector<int> scaled = dc.charWidths("W");
  EXPECT_NEAR(scaled[0], w[1], 2) << "the font scales with the mapping, its logical width stays";
}

TEST(DcCurves, TheRecordingContextWritesThemDown) {
  RecordingDc dc;
  const Point p[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  dc.polyBezier(p, 4);
  dc.moveTo(5, 5);
  dc.polyBezierTo(p + 1, 3);
  const uint32_t block[2] = {0x00FF0000u, 0x0000FF00u};
  dc.drawPixelRows(1, 2, 2, 1, block, 2);
  dc.charWidths("ab");
  const std::vector<std::string>& lines = dc.lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("PolyBezier 4: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[2].rfind("PolyBezierTo 3: ", 0), 0u) << lines[2];
  EXPECT_EQ(dc.currentPosition(), (Point{0, 10}));
  EXPECT_EQ(lines[3].rfind("PixelRows 1,2 2x1 hash 0x", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "GetCharWidths \"ab\"");
  // Another block, another hash.
  RecordingDc other;
  const uint32_t swapped[2] = {0x0000FF00u, 0x00FF0000u};
  other.drawPixelRows(1, 2, 2, 1, swapped, 2);
  EXPECT_NE(other.lines()[0], lines[3]);
}

}  // namespace
