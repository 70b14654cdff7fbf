// Text: the anchor of each alignment in the rotated frame, font heights, faces, metrics.
#include "dcprobe.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <cmath>

using namespace dctest;

namespace {

struct Box {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
};

// The ink of the image (pixels darker than mid grey) seen in the text's own frame: x along the
// baseline, y down, both from the anchor.
Box inkInTextFrame(const QImage& image, Point anchor, double degrees) {
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  Box box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) >= 128) continue;
      const double dx = x + 0.5 - anchor.x, dy = y + 0.5 - anchor.y;
      const double u = dx * c - dy * s, v = dx * s + dy * c;
      box.left = std::min(box.left, u);
      box.right = std::max(box.right, u);
      box.top = std::min(box.top, v);
      box.bottom = std::max(box.bottom, v);
    }
  return box;
}

TEST(DcText, AnchorOfEachAlignmentInTheRotatedFrame) {
  const int horizontals[] = {textalign::Left, textalign::Centre, textalign::Right};
  const int verticals[] = {textalign::Top, textalign::Baseline, textalign::Bottom};
  const Point anchor{150, 150};
  Font font;
  font.height = -40;
  font.face = "Arial";
  for (int angle : {0, 90, 37}) {
    font.escapement = font.orientation = angle * 10;
    for (int h : horizontals)
      for (int v : verticals) {
        SCOPED_TRACE(testing::Message() << "angle " << angle << " align " << (h | v));
        QImage image = whiteImage(300, 300);
        Size extent;
        TextMetrics tm;
        {
          PainterDc dc(image);
          dc.selectFont(font);
          dc.setBackgroundMode(BackgroundMode::Transparent);
          dc.setTextAlign(h | v);
          dc.textOut(anchor.x, anchor.y, "HH");
          extent = dc.textExtent("HH");
          tm = dc.textMetrics();
          EXPECT_EQ(extent.height, tm.height);
        }
        // Where the glyphs' ink lies relative to the pen origin on the baseline.
        QFont qf("Liberation Sans");
        qf.setPixelSize(40);
        const QRect ink = QFontMetrics(qf).tightBoundingRect("HH");
        const double ox = h == textalign::Left ? 0 : h == textalign::Centre ? -extent.width / 2.0 : -extent.width;
        const double oy = v == textalign::Top ? tm.ascent : v == textalign::Baseline ? 0 : -tm.descent;
        const Box got = inkInTextFrame(image, anchor, angle);
        const double tol = angle == 37 ? 1.8 : 1.0;  // pixel centres of a turned glyph
        EXPECT_NEAR(got.left, ox + ink.left() + 0.5, tol);
        EXPECT_NEAR(got.right, ox + ink.right() + 0.5, tol);
        EXPECT_NEAR(got.top, oy + ink.top() + 0.5, tol);
        EXPECT_NEAR(got.bottom, oy + ink.bottom() + 0.5, tol);
      }
  }
}

TEST(DcText, HeightSignRuleAndFaces) {
  QImage image = whiteImage(10, 10);
  PainterDc dc(image);
  Font f;
  f.face = "ARIAL";
  f.height = -30;  // character height
  dc.selectFont(f);
  TextMetrics em = dc.textMetrics();
  EXPECT_EQ(em.height - em.internalLeading, 30);
  EXPECT_GT(em.internalLeading, 0);
  f.height = 30;  // cell height
  dc.selectFont(f);
  TextMetrics cell = dc.textMetrics();
  EXPECT_NEAR(cell.height, 30, 1);
  EXPECT_LT(cell.height - cell.internalLeading, 30);
  EXPECT_GT(cell.averageCharWidth, 5);
  EXPECT_LT(cell.averageCharWidth, 20);

  for (const char* face : {"Arial", "ARIAL", "MS Sans Serif", "MS Shell Dlg"}) {
    Font g;
    g.face = face;
    g.height = -12;
    EXPECT_EQ(QFontInfo(deviceFontFor(g, 1, 1, false)).family(), "Liberation Sans") << face;
  }
  // Screen contexts have a fixed logical resolution; point sizes follow it.
  EXPECT_EQ(dc.logPixelsY(), 96);
  EXPECT_EQ(pointFontHeight(dc, 70), -9);
  f.height = -20;
  f.weight = 700;
  dc.selectFont(f);
  EXPECT_EQ(dc.textMetrics().weight, 700);
  EXPECT_TRUE(deviceFontFor(f, 1, 1, false).bold());
}

TEST(DcText, OpaqueTextPaintsItsCellAndTransparentDoesNot) {
  for (BackgroundMode mode : {BackgroundMode::Opaque, BackgroundMode::Transparent}) {
    QImage image = whiteImage(100, 40);
    {
      PainterDc dc(image);
      Font f;
      f.height = -20;
      dc.selectFont(f);
      dc.setBackgroundMode(mode);
      dc.setBackgroundColour(kBlue);
      dc.setTextColour(kRed);
      dc.textOut(10, 5, "  x  ");
    }
    EXPECT_EQ(at(image, 12, 10), mode == BackgroundMode::Opaque ? kBlue : colors::white);
    EXPECT_EQ(at(image, 5, 10), colors::white);
  }
}

TEST(DcText, TransparentTextAfterAWideStrokeKeepsWhatLiesBehindIt) {
  // A wide road drawn while the context's background is opaque (its default), then a label in
  // transparent mode across it: the road must show between the letters.
  QImage image = whiteImage(120, 40);
  {
    PainterDc dc(image);
    dc.selectPen(Pen(PenStyle::Solid, 5, kGreen));
    dc.moveTo(0, 20);
    dc.lineTo(120, 20);
    Font f;
    f.height = -24;
    dc.selectFont(f);
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.setTextColour(kRed);
    dc.textOut(10, 6, "  .  ");
  }
  EXPECT_EQ(at(image, 14, 20), kGreen) << "the label's cell wiped out the road";
  EXPECT_EQ(at(image, 110, 20), kGreen);
}

TEST(DcText, UpdateCurrentPositionMovesPastTheText) {
  QImage image = whiteImage(200, 40);
  PainterDc dc(image);
  dc.setTextAlign(textalign::Left | textalign::Top | textalign::UpdateCp);
  dc.moveTo(10, 5);
  const Size e = dc.textExtent("abc");
  dc.textOut(0, 0, "abc");
  EXPECT_EQ(dc.currentPosition(), (Point{10 + e.width, 5}));
  dc.setTextAlign(textalign::Right | textalign::Top | textalign::UpdateCp);
  dc.textOut(0, 0, "abc");
  EXPECT_EQ(dc.currentPosition(), (Point{10, 5}));
  dc.setTextAlign(textalign::Centre | textalign::Top | textalign::UpdateCp);
  dc.textOut(0, 0, "abc");
  EXPECT_EQ(dc.currentPosition(), (Point{10, 5}));
}

TEST(DcText, TextSizesFollowTheMapping) {
  QImage image = whiteImage(100, 100);
  PainterDc dc(image);
  Font f;
  f.height = -20;
  dc.selectFont(f);
  const Size plain = dc.textExtent("Quorix");
  dc.setMapMode(MapMode::Anisotropic);
  dc.setWindowExt(2, 2);
  dc.setViewportExt(1, 1);  // two logical units per pixel: the font is 10 pixels high
  const Size mapped = dc.textExtent("Quorix");
  EXPECT_NEAR(mapped.width, plain.width, 4);
  const TextMetrics tm = dc.textMetrics();
  EXPECT_NEAR(tm.height - tm.internalLeading, 20, 1);
}

}  // namespace
