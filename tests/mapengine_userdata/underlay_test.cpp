// The underlay: the background in each case, the tile grid, image pixels at their screen pixels at
// 1:1 and magnified, the magnification limit, set-up from the ".sat" file and its failures.
#include <QImage>

#include <gtest/gtest.h>

#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/userdata/bmpfile.h"
#include "mapcontrol/engine/userdata/underlay.h"
#include "platform/core/numbers.h"
#include "platform/draw/dcpainter.h"
#include "platform/draw/recordingdc.h"
#include "userdatafixture.h"

using namespace mapengine;
using namespace userdatatest;
using platform::ColorRef;

namespace {

constexpr ColorRef kLightYellow = ColorRef::rgb(0xFF, 0xFF, 0xA2);

// The degrees of a map unit value, for ".sat" lines.
std::string deg(int units) { return platform::cformat("%.6f", units * 6.4e-5); }

class UnderlayTest : public UserDataTest {
 protected:
  void SetUp() override {
    UserDataTest::SetUp();
    // A 40 x 30 image whose pixel (x, y) has index (x + 3y) mod 256, placed on map units
    // x 20..60, y 100..130: at one pixel per map unit it covers screen (20, 20)-(60, 50).
    spec = makeBmp(40, 30, [](int x, int y) { return (x + 3 * y) % 256; });
    image = dir / "relief.old.bmp";
    writeBytes(image, bmpBytes(spec));
    writeSat(dir / "relief.sat", 20, 130, 60, 100);
    mapSettings().Underlay = true;
    mapSettings().CdCont = image.string();
    SetupUnderlay();
  }
  void writeSat(const std::filesystem::path& p, int x1, int y1, int x2, int y2) {
    writeText(p, deg(x1) + "," + deg(y1) + "," + deg(x2) + "," + deg(y2) + "\r\nsecond line is not read\r\n");
  }
  QImage draw(int w = 200, int h = 150) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    platform::PainterDc dc(img);
    DrawUnderlay(dc, platform::Rect{0, 0, w, h});
    return img;
  }
  ColorRef imageColour(int x, int y) const { return spec.colours[size_t((x + 3 * y) % 256)]; }
  static ColorRef at(const QImage& img, int x, int y) { return ColorRef::fromArgb(img.pixel(x, y)); }
  static bool allBackground(const QImage& img, ColorRef background) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (!(at(img, x, y) == background)) return false;
    return true;
  }

  BmpSpec spec;
  std::filesystem::path image;
};

TEST_F(UnderlayTest, SetUpReadsTheSizeAndTheGeoreferenceNamedAfterTheFileNamesFirstDot) {
  const UnderlayState& u = underlayState();
  EXPECT_TRUE(u.UnderlayLoaded);
  EXPECT_EQ(u.imageName, image.string());
  EXPECT_EQ(u.imageWidth, 40);
  EXPECT_EQ(u.imageHeight, 30);
  EXPECT_EQ((std::array<MapUnit, 4>{u.x1, u.y1, u.x2, u.y2}), (std::array<MapUnit, 4>{20, 130, 60, 100}));
  EXPECT_EQ(SatFileName("/data/maps.v2/relief.old.pcc"), "/data/maps.v2/relief.sat");
  EXPECT_EQ(SatFileName("relief.pcc"), "relief.sat");
}

TEST_F(UnderlayTest, ImagePixelsLandOnTheirScreenPixels) {
  const QImage img = draw();
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inImage = x >= 20 && x < 60 && y >= 20 && y < 50;
      ASSERT_EQ(at(img, x, y).value(), (inImage ? imageColour(x - 20, y - 20) : kLightYellow).value()) << x << "," << y;
    }
}

TEST_F(UnderlayTest, MagnifiedPixelsCoverWholeScreenPixelsWhenCutAtTheLeftAndTop) {
  // Three screen pixels per image pixel; the image starts 30 pixels left of and 30 above the view.
  setView(30, 70, 3.0, 200, 150);
  const QImage img = draw();
  int x0 = 0, y0 = 0;
  WorldToScreen(20, 130, x0, y0);
  ASSERT_EQ(x0, -30);
  ASSERT_EQ(y0, -30);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90; ++x)
      ASSERT_EQ(at(img, x, y).value(), imageColour((x - x0) / 3, (y - y0) / 3).value()) << x << "," << y;
  EXPECT_EQ(at(img, 95, 20).value(), kLightYellow.value());
}

TEST_F(UnderlayTest, MagnificationAboveOneHundredShowsOnlyTheBackground) {
  // A 2 x 2 image on a 2 x 2 map-unit box: at scale s one image pixel covers s screen pixels.
  writeBytes(dir / "tiny.bmp", bmpBytes(makeBmp(2, 2, [](int x, int y) { return 200 + x + 2 * y; })));
  writeSat(dir / "tiny.sat", 0, 2, 2, 0);
  mapSettings().CdCont = (dir / "tiny.bmp").string();
  SetupUnderlay();
  for (double scale : {100.0, 101.0}) {
    setView(0, 0, scale, 300, 300);
    const QImage img = draw(300, 300);
    EXPECT_EQ(allBackground(img, kLightYellow), scale > 100) << scale;
  }
}

TEST_F(UnderlayTest, BackgroundOnlyCases) {
  struct Case {
    const char* what;
    std::function<void()> set;
  } cases[] = {
      {"underlay switched off", [] { mapSettings().Underlay = false; }},
      {"box narrower than 2 pixels", [this] { writeSat(dir / "relief.sat", 20, 130, 21, 100); SetupUnderlay(); }},
      {"box left of the view", [] { setView(61, 0, 1.0, 200, 150); }},
      {"box above the view", [] { setView(0, -200, 1.0, 200, 150); }},
      {"image file gone", [this] { std::filesystem::remove(image); }},
  };
  for (const Case& c : cases) {
    SetUp();
    c.set();
    EXPECT_TRUE(allBackground(draw(), kLightYellow)) << c.what;
    TearDown();
  }
  SetUp();
}

TEST_F(UnderlayTest, ATileGridFromTheOriginWhenTheBackgroundColourIsZero) {
  underlayState().UnderlayBackColor = ColorRef(0);
  mapSettings().Underlay = false;
  platform::RecordingDc dc({200, 100});
  DrawUnderlay(dc, platform::Rect{0, 0, 200, 100});
  std::vector<std::string> blits;
  for (const std::string& l : dc.lines())
    if (l.rfind("BitBlt", 0) == 0) blits.push_back(l.substr(0, l.find(" from")));
  std::vector<std::string> want;
  for (int x : {0, 75, 150, 225})
    for (int y : {0, 75, 150}) want.push_back("BitBlt " + std::to_string(x) + "," + std::to_string(y) + " 75x75");
  EXPECT_EQ(blits, want);
  // The tile is the same on every start: silver with grey speckles lit white from above.
  const platform::Bitmap a = MakeUnderlayPattern(), b = MakeUnderlayPattern();
  int grey = 0, white = 0;
  for (int y = 0; y < 75; ++y)
    for (int x = 0; x < 75; ++x) {
      ASSERT_EQ(a.pixel(x, y).value(), b.pixel(x, y).value());
      const ColorRef c = a.pixel(x, y);
      ASSERT_TRUE(c == platform::colors::lightGrey || c == platform::colors::grey || c == platform::colors::white);
      grey += c == platform::colors::grey;
      white += c == platform::colors::white;
      if (y == 74 || x == 74) EXPECT_EQ(c.value(), platform::colors::lightGrey.value());
    }
  EXPECT_GT(grey, 1000);
  EXPECT_LE(grey, 1369);
  EXPECT_GT(white, 800);
}

TEST_F(UnderlayTest, AFileThatCannotBeUsedKeepsTheOldBoxForZoomUnderlay) {
  struct Case {
    const char* what;
    std::function<std::string()> name;
  } cases[] = {
      {"missing image", [this] { return (dir / "none.bmp").string(); }},
      {"missing .sat", [this] {
         writeBytes(dir / "lonely.bmp", bmpBytes(spec));
         return (dir / "lonely.bmp").string();
       }},
      {".sat without a box", [this] {
         writeBytes(dir / "flat.bmp", bmpBytes(spec));
         writeText(dir / "flat.sat", "not,a,box\n");
         return (dir / "flat.bmp").string();
       }},
      {"not an 8-bit image", [this] {
         writeText(dir / "text.bmp", "hello");
         writeSat(dir / "text.sat", 0, 10, 10, 0);
         return (dir / "text.bmp").string();
       }},
  };
  for (const Case& c : cases) {
    mapSettings().CdCont = c.name();
    SetupUnderlay();
    const UnderlayState& u = underlayState();
    EXPECT_TRUE(u.imageName.empty()) << c.what;
    EXPECT_TRUE(u.UnderlayLoaded) << c.what;
    EXPECT_TRUE(allBackground(draw(), kLightYellow)) << c.what;
    ASSERT_TRUE(ZoomUnderlay()) << c.what;
    // The view now shows the old box (x 20..60, y 100..130), fitted.
    PrepareViewTransform();
    EXPECT_LE(CurView().Left, 20) << c.what;
    EXPECT_GE(CurView().Right, 60) << c.what;
    EXPECT_LE(CurView().Bottom, 100) << c.what;
    EXPECT_GE(CurView().Top, 130) << c.what;
    EXPECT_LT(CurView().Right - CurView().Left, 60) << c.what;
  }
  // Before any underlay there is no box to zoom to.
  TearDown();
  UserDataTest::SetUp();
  EXPECT_FALSE(ZoomUnderlay());
}

TEST_F(UnderlayTest, StylesRecolourTheImage) {
  mapSettings().UnderlayStyle = UndMono;
  const QImage img = draw();
  const int index = (5 + 3 * 7) % 256;
  const int g = index * 223 / 255 + 32;
  EXPECT_EQ(at(img, 25, 27).value(), ColorRef::rgb(g, g, g).value());
  // The first read after a set-up made the palette; later reads keep it.
  EXPECT_EQ(underlayState().UnderlayPalette.size(), 216u);
  EXPECT_FALSE(underlayState().makePalette);
}

}  // namespace
