// Landmark labels and icons: the icon character of a label, the masked and white-square blits, the
// printed runs, and the strip drawn from its description.
#include <gtest/gtest.h>

#include <QImage>

#include "labelsfixture.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/labels/labelstate.h"
#include "mapcontrol/engine/labels/landmarkicons.h"
#include "mapcontrol/engine/labels/landmarks.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/nametablesres.h"
#include "platform/draw/dcpainter.h"

using namespace mapengine;
using labelstest::FixedDc;
using labelstest::linesWith;
using labelstest::texts;

namespace {

// Not white, so an icon pixel that was left out can be told from one painted white.
constexpr platform::ColorRef kMap = platform::ColorRef::rgb(40, 60, 200);

QImage mapImage() {
  QImage image(200, 150, QImage::Format_RGB32);
  image.fill(kMap.toQColor());
  return image;
}

platform::ColorRef at(const QImage& image, int x, int y) { return platform::ColorRef::fromArgb(image.pixel(x, y)); }

}  // namespace

// Character n picks cell n, counted from 1 down the columns of eight: 35 gives column 34 / 8 = 4
// and row 34 % 8 = 2, so the blit reads from 4 * 24, 2 * 24 = 96,48.
TEST_F(LabelsTest, ALandmarkTextStartingWithAnIconNumberDrawsTheIconAndLosesThatCharacter) {
  mapSettings().Shadows = false;
  const struct {
    ShortStr text;
    const char* label;
    const char* blit;  // the icon cell, nullptr: no icon
  } cases[] = {
      {ShortStr(std::string_view(std::string(1, char(35)) + "GENERAL HOSPITAL")), "GENERAL HOSPITAL",
       "at 96,48 SRCAND"},  // 35: column 4, row 2
      {ShortStr(std::string_view(std::string(1, char(1)) + "AIRFIELD")), "AIRFIELD", "at 0,0 SRCAND"},
      {"HARBOR", "ARBOR", "at 192,168 SRCAND"},     // 'H' is 72: the last cell
      {"IRVING SCHOOL", "IRVING SCHOOL", nullptr},  // 'I' is 73
      {ShortStr(std::string_view(std::string(1, char(0)) + "ADAMS SCHOOL")), "ADAMS SCHOOL",
       nullptr},  // no icon, nothing lost
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // 'X' is 88, above the last icon number 72, so this landmark adds no blit of its own.
    AddLandmarkLabel("X", 20, 20);  // another landmark, drawn first
    AddLandmarkLabel(c.text, 10, 10);
    // The same text is offered at two points, and the checks below look only around the second.
    AddLandmarkLabel(c.text, 100, 80);  // the last offer wins
    FixedDc dc;
    // Each case draws at the same points, so rectangles left by the case before must not count
    // here.
    labelState().placed.clear();
    DrawLandmarks(dc);
    EXPECT_TRUE(labelState().landmarks.empty());
    // The 24 pixel cell is centred on the landmark's point: 100 - 12 = 88 and 80 - 12 = 68.
    const auto blits = linesWith(dc, "BitBlt 88,68 24x24");
    if (c.blit) {
      ASSERT_EQ(blits.size(), 2u) << "the mask ANDed, then the icon ORed";
      EXPECT_NE(blits[0].find(c.blit), std::string::npos) << blits[0];
      EXPECT_NE(blits[1].find("SRCPAINT"), std::string::npos);
      EXPECT_FALSE(linesWith(dc, "TextOut 100,92 \"" + std::string(c.label) + "\"").empty()) << "12 pixels lower";
    } else {
      // Without an icon the text stays at the landmark's own height, 80 instead of 92.
      EXPECT_TRUE(blits.empty());
      EXPECT_FALSE(linesWith(dc, "TextOut 100,80 \"" + std::string(c.label) + "\"").empty());
    }
  }
}

TEST_F(LabelsTest, IconsLeaveOutTheirWhitePixelsOrSitOnTheirWhiteSquare) {
  const LabelState& L = labelState();
  ASSERT_FALSE(L.iconStrip.isNull());
  ASSERT_FALSE(L.iconMask.isNull());
  // A positive number leaves out the icon's white pixels, a negative one paints them as well. 1
  // and 72 are the first and last cells.
  for (const int n : {35, -35, 1, -72}) {
    SCOPED_TRACE(n);
    QImage image = mapImage();
    {
      // The inner block ends the painter before the pixels are read back.
      platform::PainterDc dc(image);
      DrawLandmarkIcon(dc, 60, 50, n);
    }
    // The sign only chooses the style, so the cell comes from the absolute value: -72 gives column
    // 8, row 7, at 192,168.
    const int a = std::abs(n), sx = (a - 1) / 8 * 24, sy = (a - 1) % 8 * 24;
    int icon = 0;
    for (int j = 0; j < 24; ++j)
      for (int i = 0; i < 24; ++i) {
        const platform::ColorRef p = L.iconStrip.pixel(sx + i, sy + j);
        const bool white = p == platform::colors::white;
        // Counted so that an entirely white cell can't pass the pixel comparison unnoticed.
        icon += !white;
        // The cell's top left corner is 60 - 12, 50 - 12. A white pixel must show the map only for
        // a positive number; otherwise the strip's own colour is expected.
        ASSERT_EQ(at(image, 48 + i, 38 + j), white && n > 0 ? kMap : p) << i << "," << j;
      }
    EXPECT_GT(icon, 40) << "the icon has a picture";
    // These two pixels lie just outside opposite corners of the cell, which covers x 48 to 71 and
    // y 38 to 61.
    EXPECT_EQ(at(image, 47, 38), kMap);
    EXPECT_EQ(at(image, 72, 61), kMap);
  }
  // Nothing for 0 (which would read the row above the strip) and beyond 72.
  for (const int n : {0, 73, -73, 1000}) {
    QImage image = mapImage();
    platform::PainterDc dc(image);
    DrawLandmarkIcon(dc, 60, 50, n);
    EXPECT_EQ(image, mapImage()) << n;
  }
  FixedDc dc;
  // Only the strip is emptied and the mask stays, so a missing strip alone must stop the drawing.
  labelState().iconStrip = {};
  DrawLandmarkIcon(dc, 60, 50, 5);
  EXPECT_TRUE(linesWith(dc, "BitBlt").empty()) << "no strip, no icons";
}

TEST_F(LabelsTest, APrintedIconIsDrawnAsColourRunsInATripledMapping) {
  renderState().options.Printing = true;
  const LabelState& L = labelState();
  FixedDc dc;
  DrawLandmarkIcon(dc, 100, 80, 47);  // park: column 5, row 6 (120, 144)
  EXPECT_TRUE(linesWith(dc, "BitBlt").empty());
  EXPECT_FALSE(linesWith(dc, "SetMapMode anisotropic").empty());
  EXPECT_FALSE(linesWith(dc, "SetWindowExt 3,3").empty());
  int covered = 0;
  for (const std::string& l : linesWith(dc, "FillRect ")) {
    int left, top, right, bottom;
    ASSERT_EQ(std::sscanf(l.c_str(), "FillRect %d,%d,%d,%d", &left, &top, &right, &bottom), 4) << l;
    // In tripled units the point 100,80 is 300,240. Each icon pixel takes 2 units, so the cell is
    // 48 units wide and reaches 24 to each side: 276 to 324 and 216 to 264. On the device that is
    // 48 / 3 = 16 pixels.
    EXPECT_GE(left, 276);
    EXPECT_LE(right, 324);
    EXPECT_GE(top, 216);
    EXPECT_LE(bottom, 264);
    EXPECT_EQ(bottom - top, 2) << "one row of the cell";
    // Halving a run's width turns units back into icon pixels. The sum must equal the count of
    // non-white pixels below, so a missed run or one drawn twice shows up.
    covered += (right - left) / 2;
    EXPECT_EQ(l.find(platform::RecordingDc::format(platform::colors::white)), std::string::npos) << "white is left out";
  }
  int nonWhite = 0;
  for (int j = 0; j < 24; ++j)
    for (int i = 0; i < 24; ++i) nonWhite += L.iconStrip.pixel(120 + i, 144 + j) != platform::colors::white;
  EXPECT_EQ(covered, nonWhite);
  EXPECT_EQ(dc.mapMode(), platform::MapMode::Text) << "the mapping comes back";

  // On a page in pixels: the icon covers 16 x 16 pixels around its point.
  QImage image = mapImage();
  {
    platform::PainterDc page(image);
    DrawLandmarkIcon(page, 60, 50, 47);
  }
  int changed = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (at(image, x, y) != kMap) {
        // Counted because the position check alone would also pass on a page where nothing was
        // drawn.
        ++changed;
        EXPECT_TRUE(x >= 52 && x < 68 && y >= 42 && y < 58) << x << "," << y;
      }
  EXPECT_GT(changed, 20);
}

// The landmark types name only the first 70 icons; the other two are covered by the count and the
// pixel checks.
TEST(LandmarkIcons, TheStripHoldsSeventyTwoPictogramsNamedLikeTheLandmarkTypes) {
  const auto icons = ParseLandmarkIcons(LandmarkIconSource());
  ASSERT_TRUE(icons.ok()) << icons.error().message;
  ASSERT_EQ(icons->size(), 72u);
  // The type names of the "lnames" table, one a line.
  const auto res = NameTableResource("lnames");
  std::vector<std::string> names;
  std::string cur;
  // A name is stored when its line break arrives, so the last name needs one too, or the count of
  // 70 fails.
  for (uint8_t b : res) {
    if (b == '\n') {
      names.push_back(cur);
      cur.clear();
    } else {
      cur += char(b);
    }
  }
  ASSERT_EQ(names.size(), 70u);
  for (int i = 0; i < 70; ++i) EXPECT_EQ((*icons)[size_t(i)].name, names[size_t(i)]) << "icon " << i + 1;

  const platform::Bitmap strip = LandmarkIconStrip();
  // Nine columns of eight cells, each 24 pixels square: 9 * 24 = 216 and 8 * 24 = 192.
  ASSERT_EQ(strip.width(), 216);
  ASSERT_EQ(strip.height(), 192);
  const platform::Bitmap mask = IconStripMask(strip);
  for (int n = 1; n <= 72; ++n) {
    const int sx = (n - 1) / 8 * 24, sy = (n - 1) % 8 * 24;
    int drawn = 0;
    for (int j = 0; j < 24; ++j)
      for (int i = 0; i < 24; ++i) {
        const bool white = strip.pixel(sx + i, sy + j) == platform::colors::white;
        drawn += !white;
        // A set mask pixel stands for white, the part of the cell that a masked icon leaves open.
        ASSERT_EQ(mask.index(sx + i, sy + j), white ? 1 : 0);
      }
    // An eighth of the cell is 576 / 8 = 72 pixels, and each icon must draw more than that.
    EXPECT_GT(drawn, 24 * 24 / 8) << "icon " << n << " fills some of its cell";
  }
}

// The faulty line's number is part of each message except the last: there the line itself is well
// formed, and only the total count is wrong.
TEST(LandmarkIcons, AFaultyDescriptionIsRefusedNamingItsLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"icon 2 arch\n", "line 1: an icon line needs the next number"},
      {"  P k 1,1 2,2 3,3\n", "line 1: a shape before the first icon"},
      {"icon 1 a\n  Q k 1,1 2,2 3,3\n", "line 2: unknown shape \"Q\""},
      {"icon 1 a\n  P z 1,1 2,2 3,3\n", "line 2: a shape needs a colour letter"},
      {"icon 1 a\n  P k 1,1 2,2 30,3\n", "line 2: a number outside the cell in \"30,3\""},
      {"icon 1 a\n  R k 1,1,2\n", "line 2: wrong count of numbers"},
      {"icon 1 a\n  L k 9 1,1 2,2\n", "line 2: a line needs a width of 1 to 6"},
      {"icon 1 a\n  P k 1,1 2,2 3,3\n", "1 icons, not 72"},
  };
  for (const auto& c : cases) {
    const auto r = ParseLandmarkIcons(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    // Only a part of the message is compared, so it may carry more text around it.
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().message;
  }
}
