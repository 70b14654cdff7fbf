// Turned bitmaps: unchanged at 0 degrees, key pixels never drawn, clockwise turns, boxes cut at
// the real edges of the surface, and the same pixels wherever and however often a box is drawn.
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "mapcontrol/engine/userdata/rotatedbitmap.h"
#include "platform/draw/dcpainter.h"

using namespace mapengine;
using platform::Bitmap;
using platform::ColorRef;

namespace {

constexpr ColorRef kBackground = ColorRef::rgb(10, 20, 30);

// An 8-bit bitmap whose index at (x, y) is f(x, y); index i has the colour (i, 100, 200).
template <typename F>
Bitmap indexed(int w, int h, F f) {
  std::vector<ColorRef> table;
  for (int i = 0; i < 256; ++i) table.push_back(ColorRef::rgb(i, 100, 200));
  Bitmap b = Bitmap::create(w, h, Bitmap::Format::Indexed8, table);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setIndex(x, y, f(x, y));
  return b;
}

struct Surface {
  QImage image;
  explicit Surface(int w, int h) : image(w, h, QImage::Format_RGB32) { image.fill(QColor(10, 20, 30)); }
  ColorRef at(int x, int y) const { return ColorRef::fromArgb(image.pixel(x, y)); }
};

TEST(RotatedBitmap, NoTurnDrawsTheBitmapUnchangedInABoxOfThePaddedWidth) {
  // Index 0 at the bottom-left is the key; it appears elsewhere too and is never drawn.
  const Bitmap b = indexed(6, 5, [](int x, int y) { return (x + y) % 4 == 0 && y == 4 ? 0 : 1 + x + 6 * y; });
  Surface s(40, 30);
  platform::PainterDc dc(s.image);
  platform::Rect rect{1, 2, 3, 4};
  DrawRotatedBitmap(dc, b, 20, 15, 0, rect);
  EXPECT_EQ(rect, (platform::Rect{16, 13, 24, 18}));  // width 8: rows are padded to 4 bytes
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const int u = x - 16, v = y - 13;
      const bool inside = u >= 0 && u < 6 && v >= 0 && v < 5;
      const ColorRef want = inside && b.index(u, v) != 0 ? b.pixel(u, v) : kBackground;
      ASSERT_EQ(s.at(x, y).value(), want.value()) << x << "," << y;
    }
}

TEST(RotatedBitmap, APositiveAngleTurnsClockwise) {
  // One marked pixel above the centre (4, 4) of an 8 x 8 bitmap.
  const Bitmap b = indexed(8, 8, [](int x, int y) { return x == 4 && y == 1 ? 9 : (x == 0 && y == 7 ? 0 : 5); });
  Surface s(40, 40);
  platform::PainterDc dc(s.image);
  platform::Rect rect{};
  DrawRotatedBitmap(dc, b, 20, 20, 90, rect);
  EXPECT_EQ(s.at(23, 20).value(), ColorRef::rgb(9, 100, 200).value());  // now right of the centre
  EXPECT_EQ(s.at(20, 17).value(), ColorRef::rgb(5, 100, 200).value());
  EXPECT_EQ(rect, (platform::Rect{16, 16, 24, 24}));
}

TEST(RotatedBitmap, BoxesAreCutAtTheSurfaceNotAtFixedRows) {
  // Every pixel names its source row; index 0 (the key) only at the bottom-left.
  const Bitmap b = indexed(16, 16, [](int x, int y) { return x == 0 && y == 15 ? 0 : 1 + y; });
  struct Case {
    int x, y;
    platform::Rect rect;
  } cases[] = {
      {100, 2, {92, 0, 108, 10}},       // reaches above row 0
      {100, 480, {92, 472, 108, 488}},  // crosses row 480
      {1020, 765, {1012, 757, 1024, 768}},  // the bottom-right corner
      {-7, 300, {0, 292, 1, 308}},      // one column left on the surface
  };
  for (const Case& c : cases) {
    Surface s(1024, 768);
    platform::PainterDc dc(s.image);
    platform::Rect rect{};
    DrawRotatedBitmap(dc, b, c.x, c.y, 0, rect);
    EXPECT_EQ(rect, c.rect) << c.x << "," << c.y;
    // Each drawn pixel comes from the source pixel under it; nothing outside the box changes.
    const int left = c.x - 8, top = c.y - 8;
    for (int y = std::max(0, c.rect.top - 2); y < std::min(768, c.rect.bottom + 2); ++y)
      for (int x = std::max(0, c.rect.left - 2); x < std::min(1024, c.rect.right + 2); ++x) {
        const int u = x - left, v = y - top;
        const bool drawn = c.rect.contains(x, y) && !(u == 0 && v == 15);
        ASSERT_EQ(s.at(x, y).value(), drawn ? ColorRef::rgb(1 + v, 100, 200).value() : kBackground.value())
            << c.x << "," << c.y << " at " << x << "," << y;
      }
  }
  // A box wholly off the surface draws nothing and leaves the rectangle alone.
  Surface s(64, 64);
  platform::PainterDc dc(s.image);
  platform::Rect rect{1, 2, 3, 4};
  DrawRotatedBitmap(dc, b, -20, 30, 45, rect);
  EXPECT_EQ(rect, (platform::Rect{1, 2, 3, 4}));
  // Only 8-bit bitmaps are drawn.
  DrawRotatedBitmap(dc, Bitmap::create(8, 8, Bitmap::Format::Rgb32), 30, 30, 0, rect);
  EXPECT_EQ(s.at(30, 30).value(), kBackground.value());
}

// A turned box is the same set of pixels about its point wherever it lies (cut at the right or
// bottom edge or not, drawn once or again), and a changed bitmap or angle never shows an older box.
TEST(RotatedBitmap, TheSameTurnDrawsTheSamePixelsAndAChangeShowsAtOnce) {
  Bitmap b = indexed(13, 9, [](int x, int y) { return x == 0 && y == 8 ? 0 : 1 + (x * 7 + y * 3) % 200; });
  // The pixels drawn about (x, y), as offsets from it, on a 100 x 80 surface.
  auto turned = [](const Bitmap& bitmap, int x, int y, int angle) {
    Surface s(100, 80);
    platform::PainterDc dc(s.image);
    platform::Rect rect{};
    DrawRotatedBitmap(dc, bitmap, x, y, angle, rect);
    std::map<std::pair<int, int>, uint32_t> drawn;
    for (int v = 0; v < 80; ++v)
      for (int u = 0; u < 100; ++u)
        if (s.at(u, v).value() != kBackground.value()) drawn[{u - x, v - y}] = s.at(u, v).value();
    return drawn;
  };
  for (const int angle : {0, 33, 90, 211}) {
    const auto first = turned(b, 40, 30, angle);
    ASSERT_FALSE(first.empty()) << angle;
    EXPECT_EQ(turned(b, 40, 30, angle), first) << angle;
    EXPECT_EQ(turned(b, 57, 41, angle), first) << angle;
    // Cut at the right and bottom edges: what is left of the box is unchanged.
    auto cut = first;
    std::erase_if(cut, [](const auto& p) { return 95 + p.first.first >= 100 || 76 + p.first.second >= 80; });
    EXPECT_EQ(turned(b, 95, 76, angle), cut) << angle;
  }
  const auto before = turned(b, 40, 30, 33);
  EXPECT_NE(turned(b, 40, 30, 34), before);
  b.setIndex(6, 4, 250);
  const auto after = turned(b, 40, 30, 33);
  EXPECT_NE(after, before);
  const uint32_t changed = ColorRef::rgb(250, 100, 200).value();
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const auto& p) { return p.second == changed; }));
}

TEST(RotatedBitmap, StripsTurnTheirImageHalfWhereTheMaskIsBlack) {
  // 8 x 4 strip: image indexes 7, mask black in the left two columns of the mask half.
  std::vector<ColorRef> table(256, ColorRef::rgb(255, 255, 255));
  table[7] = ColorRef::rgb(7, 7, 7);
  table[1] = ColorRef::rgb(0, 0, 0);
  Bitmap strip = Bitmap::create(8, 4, Bitmap::Format::Indexed8, table);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) strip.setIndex(x, y, x < 4 ? 7 : (x < 6 ? 1 : 2));
  Surface s(20, 20);
  platform::PainterDc dc(s.image);
  platform::Rect rect{};
  DrawRotatedStrip(dc, strip, 10, 10, 0, rect);
  EXPECT_EQ(s.at(8, 9).value(), ColorRef::rgb(7, 7, 7).value());
  EXPECT_EQ(s.at(9, 9).value(), ColorRef::rgb(7, 7, 7).value());
  EXPECT_EQ(s.at(10, 9).value(), kBackground.value());  // mask white: not drawn
}

}  // namespace
