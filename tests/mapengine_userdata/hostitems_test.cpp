// Host items: ids, drawing order, hit tests, the bitmap caches, dirty rectangles and clipping,
// drawing of plain, keyed, masked and turned bitmaps with labels, and goldens on a turned map.
#include <QImage>

#include <gtest/gtest.h>

#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/userdata/hostitems.h"
#include "platform/draw/dcpainter.h"
#include "platform/draw/imagecompare.h"
#include "tests/support/goldenpicture.h"
#include "userdatafixture.h"

using namespace mapengine;
using namespace userdatatest;
using platform::Bitmap;
using platform::ColorRef;
using platform::Rect;

namespace {

constexpr ColorRef kPaper = ColorRef::rgb(230, 240, 250);
constexpr ColorRef kKey = ColorRef::rgb(255, 0, 255);

// A 12 x 10 arrow-ish marker: the key colour around a filled shape, the key at the bottom-left.
Bitmap marker(ColorRef fill) {
  Bitmap b = Bitmap::create(12, 10, Bitmap::Format::Rgb32);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) b.setPixel(x, y, (x >= y / 2 && x < 12 - y / 2 && y < 9) ? fill : kKey);
  b.setPixel(6, 0, ColorRef::rgb(0, 0, 0));  // the tip
  return b;
}

// A 32 x 16 strip: a red square with a blue centre; the mask is black on a disc.
Bitmap strip() {
  Bitmap b = Bitmap::create(32, 16, Bitmap::Format::Rgb32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool centre = x >= 6 && x < 10 && y >= 6 && y < 10;
      b.setPixel(x, y, centre ? ColorRef::rgb(0, 0, 255) : ColorRef::rgb(255, 0, 0));
      const int dx = x - 8, dy = y - 8;
      b.setPixel(16 + x, y, dx * dx + dy * dy <= 36 ? ColorRef::rgb(0, 0, 0) : ColorRef::rgb(255, 255, 255));
    }
  return b;
}

class ItemsTest : public UserDataTest {
 protected:
  QImage draw(int w = 200, int h = 150, bool changedOnly = false) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(230, 240, 250));
    platform::PainterDc dc(img);
    DrawItems(dc, changedOnly);
    return img;
  }
  static ColorRef at(const QImage& img, int x, int y) { return ColorRef::fromArgb(img.pixel(x, y)); }
  // Screen point of an item's position.
  static platform::Point screen(MapUnit x, MapUnit y) {
    int32_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    return {sx, sy};
  }
};

TEST_F(ItemsTest, IdsAreSixteenBitAndTheOrderFollowsCreation) {
  ItemSet(70000, 10, 20);
  ItemSet(4464, 30, 40);  // the same item: moved
  ItemSet(7, 1, 1);
  ASSERT_EQ(ItemCount(), 2);
  EXPECT_EQ(FindItem(70000)->x, 30);
  EXPECT_EQ(FindItem(4464)->order, 1);
  EXPECT_EQ(FindItem(7)->order, 2);
  ItemToBack(7);
  EXPECT_EQ(itemLayer().order, (std::vector<uint16_t>{7, 4464}));
  EXPECT_EQ(FindItem(4464)->order, 2);
  ItemToFront(7);
  EXPECT_EQ(itemLayer().order, (std::vector<uint16_t>{4464, 7}));
  // The only item sent back stays where it is.
  ItemDeleteRange(4464, 4464);
  ItemToBack(7);
  EXPECT_EQ(itemLayer().order, (std::vector<uint16_t>{7}));
  EXPECT_EQ(FindItem(7)->order, 1);
  // Unknown ids change nothing.
  ItemSetAngle(99, 45);
  ItemToFront(99);
  ItemSetLabel(99, "x");
  EXPECT_EQ(ItemCount(), 1);
}

TEST_F(ItemsTest, DeletingARangeRenumbersTheDrawingOrder) {
  for (int id : {5, 1, 9, 3, 65535}) ItemSet(id, id, id);
  ItemDeleteRange(3, 5);
  EXPECT_EQ(itemLayer().order, (std::vector<uint16_t>{1, 9, 65535}));
  EXPECT_EQ(FindItem(9)->order, 2);
  EXPECT_EQ(FindItem(65535)->order, 3);
  // 65535..65537 names 65535, 0 and 1 as 16-bit ids.
  ItemDeleteRange(65535, 65537);
  EXPECT_EQ(itemLayer().order, (std::vector<uint16_t>{9}));
  ItemSet(2, 0, 0);
  ItemDeleteRange(INT32_MIN, INT32_MAX);
  EXPECT_EQ(ItemCount(), 0);
  EXPECT_TRUE(itemLayer().order.empty());
}

TEST_F(ItemsTest, ThirtyTwoThousandItemsAndNoMore) {
  for (int id = 1; id <= ItemLayer::kMaxItems; ++id) ItemSet(id, 0, 0);
  ItemSet(40000, 5, 5);
  EXPECT_EQ(ItemCount(), ItemLayer::kMaxItems);
  EXPECT_EQ(itemLayer().order.size(), size_t(ItemLayer::kMaxItems));
  EXPECT_EQ(FindItem(40000), nullptr);
  EXPECT_EQ(itemLayer().order.back(), ItemLayer::kMaxItems);
  // The existing items still move, and a freed place takes the new id.
  ItemSet(32000, 9, 9);
  EXPECT_EQ(FindItem(32000)->x, 9);
  ItemDeleteRange(1, 1);
  ItemSet(40000, 5, 5);
  ASSERT_NE(FindItem(40000), nullptr);
  EXPECT_EQ(FindItem(40000)->order, ItemLayer::kMaxItems);
}

TEST_F(ItemsTest, OverlappingItemsAreFoundBySmallerIdWhateverTheOrder) {
  ItemSet(9, 100, 75);
  ItemSet(4, 100, 75);
  ItemSetLabel(4, ShortStr("Depot") + '\0');
  ItemToBack(4);  // drawn first, under 9
  const double lon = 100 * kDegPerUnit, lat = 75 * kDegPerUnit;
  EXPECT_EQ(ItemFindAt(lon, lat), 4);
  // id, latitude, longitude, label, in degrees.
  EXPECT_EQ(host.resultText.str(), "4\t0.005\t0.006\tDepot");
  ItemSetVisible(4, false);
  EXPECT_EQ(ItemFindAt(lon, lat), 9);
  ItemSetAllVisible(false);
  EXPECT_EQ(ItemFindAt(lon, lat), 0);
  EXPECT_EQ(host.resultText.str(), "");
  // Labels lose a last zero byte and keep 40 characters.
  ItemSetLabel(9, ShortStr(std::string(50, 'L')));
  EXPECT_EQ(FindItem(9)->label.size(), 40);
  EXPECT_EQ(FindItem(4)->label.str(), "Depot");
}

TEST_F(ItemsTest, DirtyRectanglesAreGrownKeptToAHundredCoveringAllAndBecomeTheClip) {
  ItemAddDirtyRect(Rect{10, 10, 10, 30});  // no width
  ItemAddDirtyRect(Rect{10, 10, 30, 10});  // no height
  EXPECT_TRUE(itemLayer().dirty.empty());
  ItemAddDirtyRect(Rect{50, 60, 70, 80});
  EXPECT_EQ(itemLayer().dirty[0], (Rect{48, 58, 72, 82}));
  for (int i = 0; i < 120; ++i) ItemAddDirtyRect(Rect{6 * i, 0, 6 * i + 1, 1});
  ASSERT_EQ(itemLayer().dirty.size(), size_t(ItemLayer::kMaxDirty));
  // The rectangles past the hundredth widen the last one, so their areas are refreshed too.
  EXPECT_EQ(itemLayer().dirty.back(), (Rect{6 * 98 - 2, -2, 6 * 119 + 3, 3}));
  itemLayer().dirty.resize(1);
  const std::vector<Rect> kept = itemLayer().dirty;
  // The clip: the rectangle with its right and bottom edges, and the pixel at the origin.
  auto inside = [](int x, int y) { return (x >= 48 && x <= 72 && y >= 58 && y <= 82) || (x == 0 && y == 0); };
  QImage img(200, 150, QImage::Format_RGB32);
  img.fill(Qt::white);
  platform::PainterDc dc(img);
  ApplyDirtyClip(dc);
  EXPECT_TRUE(itemLayer().dirty.empty());
  dc.fillRect(Rect{0, 0, 200, 150}, platform::Brush::solid(platform::colors::black));
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x)
      ASSERT_EQ(at(img, x, y).value(), (inside(x, y) ? platform::colors::black : platform::colors::white).value()) << x << "," << y;
  // The paint's copy from the back buffer: the dirty areas come over, then the same clip is set.
  QImage back(200, 150, QImage::Format_RGB32);
  back.fill(QColor(0, 0, 255));
  platform::PainterDc backDc(back);
  QImage window(200, 150, QImage::Format_RGB32);
  window.fill(Qt::white);
  platform::PainterDc windowDc(window);
  itemLayer().dirty = kept;
  RefreshDirtyAreas(windowDc, backDc);
  EXPECT_TRUE(itemLayer().dirty.empty());
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x)
      ASSERT_EQ(at(window, x, y).value(), (inside(x, y) ? ColorRef::rgb(0, 0, 255) : platform::colors::white).value()) << x << "," << y;
  windowDc.fillRect(Rect{0, 0, 200, 150}, platform::Brush::solid(platform::colors::black));
  EXPECT_EQ(at(window, 60, 70).value(), platform::colors::black.value());
  EXPECT_EQ(at(window, 100, 100).value(), platform::colors::white.value());
}

// A rectangle far over a held one widens it when their bounding box adds little to the two; one
// that only touches a held one, or lies apart, is kept on its own. A full list takes a rectangle
// lying apart at the least cost: into its nearest, or by merging the last two boxes held.
TEST_F(ItemsTest, DirtyRectanglesMergeOnlyWhenTheirBoundingBoxAddsLittle) {
  struct Case {
    const char* what;
    Rect added;
    std::vector<Rect> held;  // grown by 2, as they come out
  };
  const Rect box{100, 100, 141, 141};
  const Case cases[] = {
      {"moved by a pixel", Rect{103, 103, 140, 140}, {Rect{100, 100, 142, 142}}},
      {"moved by 30 on a diagonal", Rect{130, 130, 170, 170}, {box, Rect{128, 128, 172, 172}}},
      {"beside it, overlapping a column", Rect{140, 102, 180, 138}, {Rect{100, 100, 182, 141}}},
      {"apart", Rect{150, 102, 190, 138}, {box, Rect{148, 100, 192, 140}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    itemLayer().dirty = {box};
    ItemAddDirtyRect(c.added);
    EXPECT_EQ(itemLayer().dirty, c.held);
  }
  // A full list of 50 items' boxes, a bitmap box with its label box above it each: a new box far
  // from all of them is kept on its own, the last item's two boxes becoming one.
  itemLayer().dirty.clear();
  for (int i = 0; i < 50; ++i) {
    const int x = 200 * (i % 10), y = 300 * (i / 10);
    ItemAddDirtyRect(Rect{x, y + 20, x + 20, y + 40});
    ItemAddDirtyRect(Rect{x - 10, y, x + 30, y + 18});
  }
  ASSERT_EQ(itemLayer().dirty.size(), size_t(ItemLayer::kMaxDirty));
  ItemAddDirtyRect(Rect{5000, 5000, 5020, 5020});
  ASSERT_EQ(itemLayer().dirty.size(), size_t(ItemLayer::kMaxDirty));
  EXPECT_EQ(itemLayer().dirty.back(), (Rect{4998, 4998, 5022, 5022}));
  EXPECT_EQ(itemLayer().dirty[98], (Rect{1800 - 12, 1200 - 2, 1800 + 32, 1200 + 42}));
  EXPECT_EQ(itemLayer().dirty[0], (Rect{-2, 18, 22, 42}));
}

// Moving and turning many items, then refreshing their dirty areas from the back buffer and
// drawing them again, gives the window a full redraw would give it: no trails, nothing missed,
// also with more dirty rectangles than the list holds, on a turned map, with a turn before or
// after the move, and with labels whose text reaches past their box, drawn from kept pictures
// (a plain 32-bit window) or in place (a premultiplied one).
TEST_F(ItemsTest, ADirtyRefreshEqualsAFullRedraw) {
  const std::string texts[] = {"Unit", "jjj gyp", "WWW", "|", "\xC3\x86gir \xC3\xA9t\xC3\xA9", std::string(40, 'M')};
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
    for (const double mapDegrees : {0.0, 30.0}) {
      SCOPED_TRACE(testing::Message() << "format " << int(format) << ", map turned by " << mapDegrees);
      ItemDeleteAll();
      renderState().options.RotationAngle = mapDegrees * 3.14159265358979 / 180;
      setView(0, 0, 1.0, 320, 240);
      QImage back(320, 240, QImage::Format_RGB32);
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) back.setPixel(x, y, qRgb(x * 255 / 320, (x ^ y) & 0xFF, y * 255 / 240));
      platform::PainterDc backDc(back);
      QImage window = back.convertToFormat(format);
      for (int i = 1; i <= 60; ++i) {
        ItemSet(i, 20 + i % 10 * 30, 20 + i / 10 * 35);
        if (i % 4 == 0) ItemSetBitmap(i, 0x30001, strip());
        else if (i % 4 != 3) ItemSetBitmap(i, 0x30002, marker(ColorRef::rgb(0, 100 + i, 0)));
        if (i % 3 != 0) ItemSetLabel(i, ShortStr(texts[i % 6] + (i % 6 ? "" : " " + std::to_string(i))));
      }
      {
        platform::PainterDc dc(window);
        DrawItems(dc);
      }
      bool filled = false;
      for (int step = 1; step <= 8; ++step) {
        // Every fourth step a long jump, and the host marks spots of its own, so that the list
        // runs full.
        if (step % 4 == 3)
          for (int k = 0; k < 100; ++k) ItemAddDirtyRect(Rect{k * 29 % 317, k * 13 % 233, k * 29 % 317 + 1, k * 13 % 233 + 1});
        const int dx = step % 4 == 3 ? 23 : step % 2 ? 7 : -4, dy = step % 4 == 3 ? -19 : step % 3 ? 3 : -6;
        for (int i = 1; i <= 60; ++i) {
          const TMapItem* item = FindItem(i);
          const bool turn = i % 5 != 0, turnFirst = (i + step) % 2 == 0;
          const int angle = (item->angle + 13 * step) % 360;
          if (turn && turnFirst) ItemSetAngle(i, angle);
          ItemSet(i, MapUnit(item->x) + dx, MapUnit(item->y) + dy);
          if (turn && !turnFirst) ItemSetAngle(i, angle);
        }
        filled = filled || itemLayer().dirty.size() == size_t(ItemLayer::kMaxDirty);
        {
          platform::PainterDc dc(window);
          RefreshDirtyAreas(dc, backDc);
          DrawItems(dc);
        }
        QImage full = back.convertToFormat(format);
        {
          platform::PainterDc dc(full);
          DrawItems(dc);
        }
        const platform::ImageComparison same = platform::compareImages(window, full, {0, 0});
        ASSERT_TRUE(same.matches) << "step " << step << ": " << same.message;
      }
      EXPECT_TRUE(filled);
    }
}

// Labels on a plain 32-bit surface come from pictures kept per text; they set the same pixels as
// labels drawn in place (here on a premultiplied surface, which always draws in place), also cut
// at the edges and under a many-sided clip, and again once kept.
TEST_F(ItemsTest, KeptLabelPicturesDrawWhatTheLabelsDrawInPlace) {
  setView(0, 0, 1.0, 240, 160);
  const char* texts[] = {"Unit 7", "jjj gyp", "WWW", "\xC3\x86gir \xC3\xA9t\xC3\xA9", "x", "", "|"};
  const std::string longText(40, 'M');
  int id = 1;
  for (int i = 0; i < 7; ++i) {
    const std::string text = i == 5 ? longText : texts[i];
    for (const platform::Point at : {platform::Point{40 + 25 * i, 40 + 11 * i}, platform::Point{-2 + 3 * i, 157 - i},
                                     platform::Point{238 - i, 2 + 20 * i}}) {
      ItemSet(id, at.x, at.y);
      if (id % 2) ItemSetBitmap(id, 0x40001, marker(ColorRef::rgb(0, 0, 200)));
      if (id % 3 == 0) ItemSetAngle(id, 20 * id);
      ItemSetLabel(id, ShortStr(text));
      ++id;
    }
  }
  auto paint = [](QImage::Format format) {
    QImage img(240, 160, format);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 240; ++x) img.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
    platform::PainterDc dc(img);
    dc.selectClipRegion(platform::Region::rect(Rect{0, 0, 150, 100}).united(platform::Region::rect(Rect{100, 60, 240, 160})));
    DrawItems(dc);
    return img.convertToFormat(QImage::Format_RGB32);
  };
  const QImage inPlace = paint(QImage::Format_ARGB32_Premultiplied);
  for (int round = 0; round < 2; ++round) {
    const platform::ImageComparison same = platform::compareImages(paint(QImage::Format_RGB32), inPlace, {0, 0});
    ASSERT_TRUE(same.matches) << round << ": " << same.message;
  }
}

TEST_F(ItemsTest, AStripIsDrawnAsItsImageHalfThroughItsMask) {
  ItemSet(1, 100, 75);
  ItemSetBitmap(1, 0x10001, strip());
  const QImage img = draw();
  const platform::Point p = screen(100, 75);
  const int left = p.x - 9, top = p.y - 9;  // half sizes 16 div 2 + 1
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int dx = x - 8, dy = y - 8;
      const bool opaque = dx * dx + dy * dy <= 36;
      const bool centre = x >= 6 && x < 10 && y >= 6 && y < 10;
      const ColorRef want = !opaque ? kPaper : centre ? ColorRef::rgb(0, 0, 255) : ColorRef::rgb(255, 0, 0);
      ASSERT_EQ(at(img, left + x, top + y).value(), want.value()) << x << "," << y;
    }
  EXPECT_EQ(at(img, left + 16, top + 8).value(), kPaper.value());  // the mask half is not drawn
  EXPECT_EQ(FindItem(1)->rect, (Rect{left, top, p.x + 9, p.y + 9}));
  // Printing fills the opaque pixels one by one: the same picture.
  renderState().options.Printing = true;
  EXPECT_EQ(draw(), img);
}

TEST_F(ItemsTest, HostBitmapsAreCopiedAndFileBitmapsAreKeyedByTheirWholePath) {
  // An 8-bit host bitmap: the cache keeps a copy, so the host may change or drop its own.
  Bitmap host8 = Bitmap::create(4, 4, Bitmap::Format::Indexed8);
  ItemSet(1, 50, 50);
  ItemSetBitmap(1, 0x10002, host8);
  EXPECT_FALSE(FindItem(1)->bitmap.sameAs(host8));
  host8.setIndex(1, 1, 200);
  EXPECT_EQ(FindItem(1)->bitmap.index(1, 1), 0);
  // The same handle again takes the cached copy.
  ItemSet(2, 60, 60);
  ItemSetBitmap(2, 0x10002, Bitmap());
  EXPECT_TRUE(FindItem(2)->bitmap.sameAs(FindItem(1)->bitmap));
  // Two files whose names differ only in case, and two long paths with one beginning, are
  // different pictures.
  const std::string longDir = (dir / std::string(90, 'd')).string();
  std::filesystem::create_directories(longDir);
  const std::string files[] = {(dir / "icon.png").string(), (dir / "ICON.PNG").string(), longDir + "/a.png",
                               longDir + "/b.png"};
  for (int i = 0; i < 4; ++i) {
    QImage img(3 + i, 5, QImage::Format_RGB32);
    img.fill(QColor(10 * i, 0, 0));
    ASSERT_TRUE(img.save(QString::fromStdString(files[i]), "PNG"));
    ItemSet(10 + i, 0, 0);
    ItemSetLocalBitmap(10 + i, files[i]);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FindItem(10 + i)->bitmap.width(), 3 + i) << files[i];
  EXPECT_EQ(itemLayer().fileCache.size(), 4u);
  // A file bitmap no item uses any more is dropped.
  ItemSetLocalBitmap(10, files[1]);
  EXPECT_EQ(itemLayer().fileCache.size(), 3u);
  // Deleting every item empties the file cache and keeps the handle cache.
  ItemDeleteAll();
  EXPECT_TRUE(itemLayer().fileCache.empty());
  EXPECT_EQ(itemLayer().handleCache.size(), 1u);
}

TEST_F(ItemsTest, AFileThatCannotBeLoadedIsReportedAndTheItemKeepsItsBitmap) {
  engine().trace.setPath(dir / "trace.txt");
  engine().DebugOn = true;
  writeText(dir / "broken.png", "not a picture");
  QImage huge(5000, 2, QImage::Format_RGB32);
  huge.fill(Qt::red);
  ASSERT_TRUE(huge.save(QString::fromStdString((dir / "huge.png").string()), "PNG"));
  struct Case {
    const char* name;
    const char* why;
  } cases[] = {{"broken.png", "not a picture"}, {"missing.png", "no such file"}, {"huge.png", "too large"}};
  for (const Case& k : cases) {
    ItemSet(1, 0, 0);
    ItemSetBitmap(1, 0x10003, marker(ColorRef::rgb(0, 128, 0)));
    const Bitmap before = FindItem(1)->bitmap;
    engine().EngineError = false;
    const platform::Status s = ItemSetLocalBitmap(1, (dir / k.name).string());
    EXPECT_FALSE(s.ok()) << k.name;
    EXPECT_NE(s.message().find((dir / k.name).string()), std::string::npos) << s.message();
    EXPECT_NE(s.message().find(k.why), std::string::npos) << s.message();
    EXPECT_TRUE(FindItem(1)->bitmap.sameAs(before)) << k.name << ": the item keeps its bitmap";
    EXPECT_TRUE(engine().EngineError) << k.name;
    EXPECT_TRUE(itemLayer().fileCache.empty()) << k.name;
  }
  EXPECT_TRUE(ItemSetLocalBitmap(99, (dir / "missing.png").string()).ok()) << "no item: nothing to do";
  engine().DebugOn = false;
  EXPECT_NE(readText(dir / "trace.txt").find("Item bitmap " + (dir / "huge.png").string()), std::string::npos);
}

TEST_F(ItemsTest, OnlyChangedItemsWithTheChangedOnlyFlag) {
  ItemSet(1, 50, 75);
  ItemSet(2, 150, 75);
  ItemSetBitmap(1, 0x10004, marker(ColorRef::rgb(0, 128, 0)));
  ItemSetBitmap(2, 0x10005, marker(ColorRef::rgb(0, 0, 128)));
  draw();
  ItemSet(2, 150, 70);
  const QImage img = draw(200, 150, true);
  EXPECT_EQ(at(img, 50, 75).value(), kPaper.value());
  const platform::Point p = screen(150, 70);
  EXPECT_EQ(at(img, p.x, p.y).value(), ColorRef::rgb(0, 0, 128).value());
  EXPECT_FALSE(FindItem(2)->changed);
}

TEST_F(ItemsTest, AnItemOnceTurnedIsAlwaysDrawnTurned) {
  ItemSet(1, 100, 75);
  ItemSetBitmap(1, 0x10006, marker(ColorRef::rgb(0, 128, 0)));
  const QImage plain = draw();
  ItemSetAngle(1, 30);
  draw();
  ItemSetAngle(1, 0);
  const QImage turned = draw();
  EXPECT_TRUE(FindItem(1)->rotated);
  // The turned path centres the padded 12-pixel box on the point; the plain one puts the bitmap
  // at the point less half its size plus one.
  const platform::Point p = screen(100, 75);
  EXPECT_EQ(at(plain, p.x - 7 + 6, p.y - 6).value(), 0u);  // the tip
  EXPECT_EQ(at(turned, p.x - 6 + 6, p.y - 5).value(), 0u);
}

TEST_F(ItemsTest, DirtyRectanglesFollowTheItemOnATurnedMap) {
  renderState().options.RotationAngle = 30 * 3.14159265358979 / 180;
  ItemSet(1, 80, 60);
  ItemSetBitmap(1, 0x10007, marker(ColorRef::rgb(0, 128, 0)));
  ItemSetLabel(1, "Truck");
  draw();
  const Rect before = FindItem(1)->rect;
  const Rect labelBefore = FindItem(1)->labelRect;
  itemLayer().dirty.clear();
  ItemSet(1, 120, 90);
  // The bitmap's box and the label's box, each where it was and where it goes.
  ASSERT_EQ(itemLayer().dirty.size(), 4u);
  auto grown = [](Rect r) { return Rect{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2}; };
  EXPECT_EQ(itemLayer().dirty[0], grown(before));
  EXPECT_EQ(itemLayer().dirty[2], grown(labelBefore));
  draw();
  // Where the item is drawn now are the second and the fourth dirty rectangles.
  EXPECT_EQ(itemLayer().dirty[1], grown(FindItem(1)->rect));
  EXPECT_EQ(itemLayer().dirty[3], grown(FindItem(1)->labelRect));
  // And the hit test finds it where it is drawn.
  const Rect r = FindItem(1)->rect;
  int32_t cx = 0, cy = 0;
  WorldToScreen(120, 90, cx, cy);
  EXPECT_TRUE(r.contains(cx, cy));
  EXPECT_EQ(ItemFindAt(120 * kDegPerUnit, 90 * kDegPerUnit), 1);
  // Turning records the old and the new bitmap box, the new one here covering the old; the label
  // does not turn.
  itemLayer().dirty.clear();
  ItemSetAngle(1, 45);
  ASSERT_EQ(itemLayer().dirty.size(), 1u);
  const Rect turned = grown(RotateRectBounds(Rect{cx - 8, cy - 7, cx + 8, cy + 7}, 45));
  EXPECT_EQ(itemLayer().dirty[0], turned);
  EXPECT_TRUE(turned.left <= r.left - 2 && turned.top <= r.top - 2 && turned.right >= r.right + 2 &&
              turned.bottom >= r.bottom + 2);
}

TEST_F(ItemsTest, ItemsInTheCornersOfATurnedMapAreDrawn) {
  // Turned by 45 degrees, the window's corner shows map points outside the unturned view rectangle.
  renderState().options.RotationAngle = 45 * 3.14159265358979 / 180;
  setView(0, 0, 1.0, 200, 150);
  double x = 0, y = 0;
  int32_t ux = 0, uy = 0;
  UnrotateScreenPoint(8, 8, ux, uy);
  x = ux;
  y = CurView().Top - uy;
  ASSERT_TRUE(x < CurView().Left || y > CurView().Top);
  ItemSet(1, MapUnit(x), MapUnit(y));
  ItemSetBitmap(1, 0x10008, marker(ColorRef::rgb(0, 0, 128)));
  const QImage img = draw();
  const platform::Point p = screen(MapUnit(x), MapUnit(y));
  EXPECT_EQ(at(img, p.x, p.y).value(), ColorRef::rgb(0, 0, 128).value());
}

// A sheet of items: keyed bitmaps, a strip, labels with and without a bitmap, a turned item.
QImage sheet(double mapDegrees, int itemAngle) {
  renderState().options.RotationAngle = mapDegrees * 3.14159265358979 / 180;
  UserDataTest::setView(0, 0, 1.0, 240, 160);
  ItemSet(1, 40, 120);
  ItemSetBitmap(1, 0x20001, marker(ColorRef::rgb(0, 128, 0)));
  ItemSetLabel(1, "Truck 1");
  ItemSet(2, 120, 120);
  ItemSetBitmap(2, 0x20002, strip());
  ItemSet(3, 200, 120);
  ItemSetLabel(3, "Label only");
  ItemSet(4, 80, 50);
  ItemSetBitmap(4, 0x20001, marker(ColorRef::rgb(0, 128, 0)));
  ItemSetAngle(4, itemAngle);
  ItemSetLabel(4, "Turned");
  ItemSet(5, 170, 50);
  ItemSetBitmap(5, 0x20003, marker(ColorRef::rgb(200, 0, 0)));
  ItemSetAngle(5, itemAngle);
  QImage img(240, 160, QImage::Format_RGB32);
  img.fill(QColor(230, 240, 250));
  platform::PainterDc dc(img);
  DrawItems(dc);
  return img;
}

void checkGolden(const QImage& actual, const std::string& name) {
  testsupport::expectGoldenPicture(actual, name, {GOLDEN_DIR, "MAPENGINE_USERDATA_UPDATE_GOLDEN", {0, 0.001}, true},
                                   scratchDir("golden-" + name));
}

TEST_F(ItemsTest, GoldenSheetUnturned) { checkGolden(sheet(0, 0), "items-0"); }
TEST_F(ItemsTest, GoldenSheetItemsTurnedBy37Degrees) { checkGolden(sheet(0, 37), "items-37"); }
TEST_F(ItemsTest, GoldenSheetOnAMapTurnedBy30Degrees) { checkGolden(sheet(30, 37), "items-map30"); }

}  // namespace
