// Regions, bitmaps and face names as values.
#include "platform/draw/gdibitmap.h"
#include "platform/draw/gdiobjects.h"
#include "platform/draw/gdiregion.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The union of many rectangles in one sweep holds the pixels of the region uniting them one by one
// gives, pixel for pixel and under the region's own set operations. Edge cases, then seeded
// random sets of overlapping, touching, nested, repeated, empty and reversed rectangles.
TEST(GdiRegion, TheUnionOfManyRectanglesIsTheirRegion) {
  auto oneByOne = [](const std::vector<Rect>& rects) {
    Region r;
    for (const Rect& x : rects) r = r.united(Region::rect(x));
    return r;
  };
  const std::vector<std::vector<Rect>> cases = {
      {},
      {{5, 5, 5, 9}, {3, 3, 8, 3}},                     // empty ones only
      {{0, 0, 10, 10}, {10, 0, 20, 10}},                // side by side: one run
      {{0, 0, 10, 10}, {0, 10, 10, 20}},                // one above the other: one band
      {{0, 0, 10, 10}, {2, 2, 4, 4}, {0, 0, 10, 10}},   // nested and repeated
      {{20, 20, 10, 10}, {-5, -7, 3, 2}},               // reversed corners, negative
      {{0, 0, 4, 4}, {6, 0, 9, 4}, {0, 4, 4, 8}, {6, 4, 9, 8}},  // same runs in touching bands
  };
  auto samePixels = [](const Region& a, const Region& b) {
    const Rect box = b.boundingBox();
    if (a.boundingBox() != box) return false;
    for (int y = box.top - 1; y <= box.bottom; ++y)
      for (int x = box.left - 1; x <= box.right; ++x)
        if (a.contains(x, y) != b.contains(x, y)) return false;
    return a.xored(b).isEmpty();
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_TRUE(samePixels(Region::unionOf(cases[i]), oneByOne(cases[i]))) << i;
  // Touching bands with the same runs become one band.
  EXPECT_EQ(Region::unionOf(cases[6]).rects().size(), 2u);
  uint32_t seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % uint32_t(n));
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<Rect> rects;
    const int n = 1 + next(120), span = 20 + next(400);
    for (int k = 0; k < n; ++k) {
      const int x = next(span) - 10, y = next(span) - 10;
      rects.push_back({x, y, x + next(60) - 2, y + next(60) - 2});
    }
    const Region sweep = Region::unionOf(rects), chain = oneByOne(rects);
    ASSERT_TRUE(sweep.xored(chain).isEmpty()) << round;
    ASSERT_EQ(sweep.boundingBox(), chain.boundingBox()) << round;
    for (int k = 0; k < 300; ++k) {
      const int x = next(span + 80) - 20, y = next(span + 80) - 20;
      ASSERT_EQ(sweep.contains(x, y), chain.contains(x, y)) << round << ": " << x << "," << y;
    }
  }
}

TEST(GdiRegion, ShapesAndSetOperations) {
  const Region r = Region::rect({10, 10, 20, 20});
  EXPECT_TRUE(r.contains(10, 10));
  EXPECT_TRUE(r.contains(19, 19));
  EXPECT_FALSE(r.contains(20, 19));  // right and bottom edges are outside
  EXPECT_EQ(r.boundingBox(), (Rect{10, 10, 20, 20}));
  EXPECT_EQ(Region::rect({20, 20, 10, 10}), r);  // corners in any order

  // A five-pointed star drawn in one stroke: the alternate rule leaves its centre out.
  const Point star[] = {{50, 0}, {79, 90}, {2, 34}, {98, 34}, {21, 90}};
  const Region alternate = Region::polygon(star, 5);
  const Region winding = Region::polygon(star, 5, Region::FillMode::Winding);
  EXPECT_FALSE(alternate.contains(50, 50));
  EXPECT_TRUE(winding.contains(50, 50));
  EXPECT_TRUE(alternate.contains(50, 10));

  const Point rings[] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {10, 10}, {30, 10}, {30, 30}, {10, 30}};
  const int counts[] = {4, 4};
  const Region frame = Region::polyPolygon(rings, counts, 2);
  EXPECT_TRUE(frame.contains(5, 5));
  EXPECT_FALSE(frame.contains(20, 20));

  const Region a = Region::rect({0, 0, 10, 10}), b = Region::rect({5, 0, 15, 10});
  EXPECT_EQ(a.united(b).boundingBox(), (Rect{0, 0, 15, 10}));
  EXPECT_EQ(a.intersected(b).boundingBox(), (Rect{5, 0, 10, 10}));
  EXPECT_EQ(a.subtracted(b).boundingBox(), (Rect{0, 0, 5, 10}));
  EXPECT_FALSE(a.xored(b).contains(7, 5));
  EXPECT_TRUE(a.xored(b).contains(12, 5));
  EXPECT_EQ(a.translated(3, 4).boundingBox(), (Rect{3, 4, 13, 14}));
  EXPECT_TRUE(Region().isEmpty());
  EXPECT_TRUE(Region::polygon(star, 2).isEmpty());
  EXPECT_EQ(Region::ellipse({0, 0, 20, 10}).boundingBox(), (Rect{0, 0, 20, 10}));
}

TEST(GdiBitmap, FormatsPixelsAndSharing) {
  Bitmap mono = Bitmap::create(10, 3, Bitmap::Format::Mono);
  EXPECT_EQ(mono.format(), Bitmap::Format::Mono);
  mono.setPixel(9, 2, ColorRef::rgb(200, 200, 200));  // nearer white
  mono.setPixel(8, 2, ColorRef::rgb(60, 60, 60));     // nearer black
  EXPECT_EQ(mono.index(9, 2), 1);
  EXPECT_EQ(mono.index(8, 2), 0);
  EXPECT_EQ(mono.pixel(9, 2), colors::white);

  Bitmap grey = Bitmap::create(4, 4, Bitmap::Format::Indexed8);
  EXPECT_EQ(grey.colourTable().size(), 256u);
  grey.setPixel(1, 1, ColorRef::rgb(100, 102, 98));
  EXPECT_EQ(grey.index(1, 1), 100);

  Bitmap table = Bitmap::create(4, 4, Bitmap::Format::Indexed8, {colors::black, colors::white});
  table.setIndex(0, 0, 1);
  table.setColourTable({ColorRef::rgb(1, 2, 3)});  // a shorter table keeps indices readable
  EXPECT_EQ(table.pixel(0, 0), colors::black);
  EXPECT_EQ(table.pixel(1, 0), ColorRef::rgb(1, 2, 3));

  Bitmap shared = grey;  // copies are handles to the same pixels
  shared.setIndex(2, 2, 7);
  EXPECT_EQ(grey.index(2, 2), 7);
  EXPECT_TRUE(shared.sameAs(grey));
  Bitmap own = grey.clone();
  own.setIndex(2, 2, 9);
  EXPECT_EQ(grey.index(2, 2), 7);
  EXPECT_FALSE(own.sameAs(grey));

  EXPECT_EQ(grey.pixel(4, 0), invalidColour);
  EXPECT_EQ(grey.index(-1, 0), -1);
  grey.setPixel(100, 100, colors::white);  // ignored
  EXPECT_TRUE(Bitmap().isNull());
  EXPECT_EQ(Bitmap().width(), 0);
}

TEST(GdiObjects, FaceNamesResolve) {
  EXPECT_EQ(resolveFontFace("Arial"), "Liberation Sans");
  EXPECT_EQ(resolveFontFace("ARIAL"), "Liberation Sans");
  EXPECT_EQ(resolveFontFace("MS Sans Serif"), "Liberation Sans");
  EXPECT_EQ(resolveFontFace("MS Shell Dlg"), "Liberation Sans");
  EXPECT_EQ(resolveFontFace(""), "Liberation Sans");
  EXPECT_EQ(resolveFontFace("Courier New"), "Liberation Mono");
  EXPECT_EQ(resolveFontFace("DejaVu Serif"), "DejaVu Serif");
  EXPECT_EQ(Pen(PenStyle::Solid, -3, colors::black).width(), 0);
}

}  // namespace
