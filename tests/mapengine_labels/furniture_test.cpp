// Map furniture: the scale bar's round distances and units, the screen transform's inverse, the
// north arrow and the grid on a turned map, and the callouts.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "labelsfixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/labels/furniture.h"
#include "mapcontrol/engine/mapconfig.h"
#include "platform/draw/dcpainter.h"

using namespace mapengine;
using labelstest::FixedDc;
using labelstest::linesWith;

namespace {

// Has to agree with the 625000 map units that viewShowing centres on, since the cosine uses this
// value and the view uses the other.
constexpr double kLatitude = 40;

// A 200 x 150 view centred at 40 degrees north in which one inch (100 pixels) shows `miles`.
void viewShowing(double miles) {
  // A radian of longitude at this latitude is the earth's radius times the cosine of the latitude.
  // Dividing the miles by that gives radians, which are then turned into degrees.
  const double degreesPerInch =
      miles / (kEarthRadiusMiles * std::cos(kLatitude * std::numbers::pi / 180)) * 180 / std::numbers::pi;
  // Pixels per inch times degrees per unit, divided by degrees per inch, leaves pixels per map
  // unit.
  const double scale = engine().coord.ScreenPPI * kDegPerUnit / degreesPerInch;
  rendertest::setView(-1900000, 625000, scale, 200, 150);
  TViewRec& v = CurView();
  const MapUnit half = v.Top - v.Bottom;
  // setView was given 625000 as the bottom edge, so the view is moved down by half its height. Top
  // is rebuilt from the same halved value, which keeps 625000 exactly in the middle even when the
  // height is odd.
  v.Bottom = 625000 - half / 2;
  v.Top = v.Bottom + 2 * (half / 2);
}

// A colour unlike the arrow's own, so that any pixel still showing it is known to be undrawn.
constexpr platform::ColorRef kGround = platform::ColorRef::rgb(40, 60, 200);

}  // namespace

TEST_F(LabelsTest, TheScaleBarShowsTheRoundDistanceNearestAnInch) {
  // The width is the round distance over the miles an inch shows, times 100 pixels: 3 / 2.6 gives
  // 115 and 5 / 7 gives 71. For 7 miles, 5 is nearer than 10.
  const struct {
    double miles;
    double distance;
    int width;
  } cases[] = {{2.6, 3, 115}, {2.3, 2, 87}, {1, 1, 100}, {0.3, 0.3, 100}, {7, 5, 71}, {0.001, 0.001, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.miles);
    viewShowing(c.miles);
    double d = -1;
    EXPECT_EQ(ScaleBarMiles(d), c.width);
    EXPECT_NEAR(d, c.distance, 1e-9);
  }
  // Without a scale: one inch, the distance untouched.
  CurView().ScaleX = 0;
  // With no scale the function still returns a usable width, but the caller's distance stays as it
  // was, here -1.
  double d = -1;
  EXPECT_EQ(ScaleBarMiles(d), 100);
  EXPECT_EQ(d, -1);
}

TEST_F(LabelsTest, TheScaleBarRoundsFeetAndMetresBelowOneMileOrKilometre) {
  const struct {
    double miles;
    // Unit 1 labels in miles and feet, unit 2 in kilometres and metres.
    int unit;
    const char* label;
    int right;  // x + bar width
  } cases[] = {
      {2.6, 1, " 3 mi", 125},   {0.3, 1, " 2000 ft", 136},            // 1584 ft rounded to the 1000 step
      {0.05, 1, " 200 ft", 86}, {0.001, 1, " 5 ft", 105},             // 5.28 ft: no step below but 5
      {0.3, 2, " 500 m", 114},  {0.05 / 1.609344, 2, " 100 m", 210},  // 50 m rounded to 100
      {0.5, 2, " 1 km", 134},                                         // 0.80 km an inch: 1 km is 124 pixels
  };
  // For 0.3 miles, 2000 ft against 1584 ft an inch is 126 pixels, so the bar that starts at x 10
  // ends at 136.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    mapSettings().Unit = c.unit;
    viewShowing(c.miles);
    FixedDc dc;
    DrawScaleBar(dc, 10, 10);
    char want[64];
    // The label starts right at the bar's end, and its leading space keeps the two apart. Bar and
    // text both sit one pixel below the y passed in.
    std::snprintf(want, sizeof want, "TextOut %d,11 \"%s\"", c.right, c.label);
    EXPECT_EQ(linesWith(dc, "TextOut"), (std::vector<std::string>{want}));
    EXPECT_FALSE(linesWith(dc, "FrameRect 10,11," + std::to_string(c.right) + ",22").empty());
  }
  CurView().ScaleX = 0;
  FixedDc dc;
  DrawScaleBar(dc, 10, 10);
  EXPECT_TRUE(dc.lines().empty()) << "no scale, no bar";
}

TEST_F(LabelsTest, UnrotateScreenPointUndoesWorldToScreenWithinAPixel) {
  RenderState& rs = renderState();
  for (const double degrees : {0.0, 17.0, 30.0, 90.0, 180.0, 251.0}) {
    // The points are first projected without rotation, to record where the inverse should bring
    // them back to. The view itself is the same in both passes.
    rs.options.RotationAngle = 0;
    rendertest::setView(-1900000, 600000, 0.37, 640, 480);
    std::vector<std::pair<int32_t, int32_t>> plain;
    for (int i = 0; i < 50; ++i) {
      int32_t sx, sy;
      WorldToScreen(-1900000 + (i * 37) % 1700, 600000 + (i * 53) % 1300, sx, sy);
      plain.emplace_back(sx, sy);
    }
    rs.options.RotationAngle = degrees * std::numbers::pi / 180;
    for (int i = 0; i < 50; ++i) {
      int32_t sx, sy, ux, uy;
      WorldToScreen(-1900000 + (i * 37) % 1700, 600000 + (i * 53) % 1300, sx, sy);
      UnrotateScreenPoint(sx, sy, ux, uy);
      // WorldToScreen rounds to whole pixels before the point is turned back, so an exact match
      // cannot be expected.
      EXPECT_LE(std::abs(ux - plain[size_t(i)].first), 1) << degrees << " degrees, point " << i;
      EXPECT_LE(std::abs(uy - plain[size_t(i)].second), 1) << degrees << " degrees, point " << i;
    }
  }
}

TEST_F(LabelsTest, TheNorthArrowPointsToTheMapsNorth) {
  RenderState& rs = renderState();
  for (const double degrees : {0.0, 30.0, 90.0, 180.0}) {
    SCOPED_TRACE(degrees);
    rs.options.RotationAngle = degrees * std::numbers::pi / 180;
    rendertest::setView(-1000, 1000, 1.0, 200, 150);
    // Where north lies on the screen: towards a point north of the middle of the view.
    int32_t cx, cy, nx, ny;
    // At one pixel a unit, the middle of the 200 by 150 view is -1000 + 100 and 1000 + 75. The
    // second point lies 100 units north of it.
    WorldToScreen(-900, 1075, cx, cy);
    WorldToScreen(-900, 1175, nx, ny);
    // The unit vector towards north in screen pixels, where y grows downwards: (0, -1) on an
    // unturned map.
    const double len = std::hypot(nx - cx, ny - cy), ux = (nx - cx) / len, uy = (ny - cy) / len;
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(kGround.toQColor());
    {
      // The inner block ends the painter before the pixels are read back.
      platform::PainterDc dc(image);
      DrawNorthArrow(dc, 100, 75);
    }
    // Steps from the arrow's centre by along pixels to the north and across pixels to the right of
    // that direction, so the same offsets serve every rotation.
    auto ground = [&](double along, double across) {
      const int x = int(std::lround(100 + along * ux - across * uy)),
                y = int(std::lround(75 + along * uy + across * ux));
      return platform::ColorRef::fromArgb(image.pixel(x, y)) == kGround;
    };
    // 40 pixels out the tip is under a pixel wide; the tail's two points span 2 to 6 pixels each side.
    for (const double across : {-4.0, 4.0}) {
      EXPECT_TRUE(ground(40, across)) << "beside the tip";
      EXPECT_FALSE(ground(-40, across)) << "on the tail";
    }
    if (degrees == 180) {
      // Checked at fixed pixels, 40 below and 40 above the centre at y 75, so this does not rest
      // on the direction taken from WorldToScreen.
      EXPECT_TRUE(platform::ColorRef::fromArgb(image.pixel(104, 115)) == kGround) << "the tip points down";
      EXPECT_FALSE(platform::ColorRef::fromArgb(image.pixel(104, 35)) == kGround);
    }
  }
}

namespace {

struct GridLabel {
  // In tenths of a degree, so 2700 is 270 degrees.
  int escapement, x, y;
};

// The written labels of a grid: each label's last write (its ink, after the halo).
std::vector<GridLabel> gridLabels(const platform::RecordingDc& dc) {
  std::vector<GridLabel> out;
  // esc holds the angle of the font selected last, which applies to the text lines that follow it
  // in the recording.
  int esc = -1, count = 0;
  for (const std::string& l : dc.lines()) {
    int height, width, e;
    if (std::sscanf(l.c_str(), "SelectFont font(%d %d esc %d", &height, &width, &e) == 3) esc = e;
    int x, y;
    // A label is written nine times, so every ninth TextOut is its ink. The order of the tests
    // matters: count goes up only for lines that are text output.
    if (std::sscanf(l.c_str(), "TextOut %d,%d", &x, &y) == 2 && ++count % 9 == 0) out.push_back({esc, x, y});
  }
  return out;
}

}  // namespace

TEST_F(LabelsTest, GridLabelsTurnWithTheMapAndMoveToTheOppositeEdgesOnAHalfTurn) {
  RenderState& rs = renderState();
  rs.options.ShowGrid = true;
  // Longitude labels run along their lines (270 degrees on the unturned map), latitude labels
  // across; a half turn takes them to the top and the left; a quarter turn (north to the right)
  // to the left and the bottom.
  const struct {
    double degrees;
    int lonEscapement, latEscapement;
    char lonEdge, latEdge;  // 'b'ottom, 't'op, 'l'eft, 'r'ight
  } cases[] = {{0, 2700, 0, 'b', 'r'}, {180, 900, 1800, 't', 'l'}, {90, 1800, 2700, 'l', 'b'}};
  auto onEdge = [](const GridLabel& g, char edge) {
    // The edges are those of the 600 by 400 view drawn below.
    return edge == 'b' ? g.y == 400 : edge == 't' ? g.y == 0 : edge == 'l' ? g.x == 0 : g.x == 600;
  };
  for (const auto& c : cases) {
    const double degrees = c.degrees;
    SCOPED_TRACE(degrees);
    rs.options.RotationAngle = degrees * std::numbers::pi / 180;
    rendertest::setViewMiles(-1900000, 600000, 20, 600, 400);
    FixedDc dc({600, 400});
    DrawLatLonGrid(dc, 600, 400);
    const auto labels = gridLabels(dc);
    int longitudes = 0, latitudes = 0;
    for (const GridLabel& g : labels) {
      // Longitude and latitude labels are told apart by their angle alone. Any angle that is
      // neither of the two expected ones ends the test.
      if (g.escapement == c.lonEscapement) {
        ++longitudes;
        EXPECT_TRUE(onEdge(g, c.lonEdge)) << "longitude label at " << g.x << "," << g.y;
      } else {
        ASSERT_EQ(g.escapement, c.latEscapement);
        ++latitudes;
        EXPECT_TRUE(onEdge(g, c.latEdge)) << "latitude label at " << g.x << "," << g.y;
      }
    }
    EXPECT_GE(longitudes, 3);
    EXPECT_GE(latitudes, 2);
    // The colour is set once for each label on a turned map and not at all on an unturned one.
    EXPECT_EQ(linesWith(dc, "SetTextColor " + platform::RecordingDc::format(platform::ColorRef::rgb(0, 128, 0))).size(),
              degrees == 0 ? 0u : size_t(longitudes + latitudes))
        << "green on a turned map";
    EXPECT_EQ(engine().coord.CoordDecimals, 3);
  }
  rs.options.ShowGrid = false;
  FixedDc dc;
  DrawLatLonGrid(dc, 600, 400);
  EXPECT_TRUE(dc.lines().empty()) << "only while the grid option is on";
}

TEST_F(LabelsTest, GridStepsAreRoundStepsNearAFifthOfTheView) {
  const struct {
    double width;
    bool decimal;
    double step;
  } cases[] = {{12, true, 2},          {30, true, 5},       {4, true, 1},        {100, true, 20},
               {0.1, false, 1.0 / 60}, {1, false, 1.0 / 6}, {0.001, true, 0.001}};
  // 12 / 5 = 2.4 goes to 2 and 30 / 5 = 6 to 5. Without decimals the steps are minutes: 1 / 5
  // degree goes to 10 minutes, 1 / 6. A width of 0.001 gets 0.001, larger than its fifth.
  for (const auto& c : cases) {
    double table = 0;
    EXPECT_NEAR(GridStep(c.width, c.decimal, table), c.step, 1e-12) << c.width;
  }
}

TEST_F(LabelsTest, ACalloutKeepsItsCloseBoxForTheControl) {
  FixedDc dc;
  // The tip at 50,100 is the polygon's first and last point. The text starts at 64 and ends at 64
  // + 54 = 118. The close box follows 4 pixels later at 122, leaving 16 pixels to the right edge
  // at 138.
  DrawCallout(dc, "MAPLE AVE", 50, 100);  // 54 pixels of text
  EXPECT_EQ(linesWith(dc, "Polygon"),
            (std::vector<std::string>{"Polygon 7: 50,100 60,80 60,65 138,65 138,80 70,80 50,100"}));
  EXPECT_EQ(linesWith(dc, "TextOut"), (std::vector<std::string>{"TextOut 64,67 \"MAPLE AVE\""}));
  EXPECT_EQ(renderState().CalloutCloseX, 122);
  EXPECT_EQ(renderState().CalloutCloseY, 64);

  RenderState& rs = renderState();
  dc.clear();
  // A MarkX of 0 means there is no mark, so nothing is drawn.
  rs.MarkX = 0;
  DrawMarkCallout(dc);
  EXPECT_TRUE(dc.lines().empty());
  rs.MarkX = -950;
  rs.MarkY = 1100;
  mapSettings().LastStreet = "12 OAK ST";
  // The tip is 50 pixels higher than in the first callout, which moves the text from y 67 to 17
  // while its x stays at 64.
  DrawMarkCallout(dc);
  EXPECT_EQ(linesWith(dc, "TextOut"), (std::vector<std::string>{"TextOut 64,17 \"12 OAK ST\""}))
      << "at the mark's screen point (50, 50)";
}
