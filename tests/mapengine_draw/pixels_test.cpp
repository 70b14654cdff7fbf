// Pixels on a painting context: the pixel patterns of styled runs with their phase carried from
// one run to the next, and hatch brushes on an opaque or transparent background.
#include <QImage>

#include <set>
#include <vector>

#include "drawfixture.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/lineroutines.h"
#include "platform/draw/dcpainter.h"

namespace mapengine::test {
namespace {

using platform::Point;

using PixelTest = DrawTest;

std::set<int> blackColumns(const QImage& image, int y) {
  std::set<int> xs;
  for (int x = 0; x < image.width(); ++x)
    if (image.pixel(x, y) == 0xFF000000u) xs.insert(x);
  return xs;
}

TEST_F(PixelTest, DottedRunsAreFourOffFourOnAndCarryOnAcrossRuns) {
  QImage image(40, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::PainterDc dc(image);
  dc.selectPen(platform::Pen(platform::PenStyle::Dot, 1, platform::colors::black));
  const Point first[] = {{0, 5}, {10, 5}};
  const Point second[] = {{10, 5}, {30, 5}};
  PatternPolyline(dc, first, 2);
  PatternPolyline(dc, second, 2);
  // The counter starts one below 0: pixel 0 counts 0, pixels 1-4 are off, 5-8 on, and so on
  // without a seam at pixel 10, where the second run starts.
  std::set<int> expected;
  for (int x = 1; x <= 30; ++x)
    if ((x - 1) % 8 >= 4) expected.insert(x);
  EXPECT_EQ(blackColumns(image, 5), expected);
}

TEST_F(PixelTest, OtherStyledRunsSetEveryOtherPixel) {
  QImage image(40, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::PainterDc dc(image);
  dc.selectPen(platform::Pen(platform::PenStyle::DashDot, 1, platform::colors::black));
  rs().PatternLines = 1;
  const Point pts[] = {{2, 5}, {12, 5}, {12, 9}};
  DrawPolyline(dc, pts, 3);
  EXPECT_EQ(blackColumns(image, 5), (std::set<int>{2, 4, 6, 8, 10, 12}));
  // The corner pixel (12, 5) ends the first segment and starts the second, so it is counted
  // twice: the second segment sets its second and fourth pixels.
  std::vector<int> column;
  for (int y = 5; y <= 9; ++y) column.push_back(image.pixel(12, y) == 0xFF000000u);
  EXPECT_EQ(column, (std::vector<int>{1, 1, 0, 1, 0}));
}

TEST_F(PixelTest, HatchBrushesFillTheBackgroundOnlyWhenTheColoursDiffer) {
  struct Case {
    int background;
    QRgb between;
  };
  // Foreground 0 (black), brush 2 (horizontal hatch).
  const Case cases[] = {{14, 0xFFFFFF00u}, {0, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::PainterDc dc(image);
    const int style = 0 | (c.background << 4) | (2 << 8) | (5 << 12);  // no pen
    SelectStylePen(dc, 1, style);
    SelectStyleBrush(dc, style);
    dc.rectangle(0, 0, 40, 40);
    RestoreStyleBrush(dc);
    RestoreStylePen(dc);
    int lines = 0, between = 0;
    for (int y = 2; y < 34; ++y) {
      const QRgb p = image.pixel(20, y);
      if (p == 0xFF000000u) ++lines;
      else if (p == c.between) ++between;
    }
    EXPECT_EQ(lines, 4) << "one hatch line every 8 pixels";
    EXPECT_EQ(between, 28) << "background " << c.background;
    EXPECT_EQ(dc.backgroundMode(), platform::BackgroundMode::Opaque) << "the background mode is put back";
  }
}

}  // namespace
}  // namespace mapengine::test
