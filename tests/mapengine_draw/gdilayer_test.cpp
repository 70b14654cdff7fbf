// The drawing layer of overlays and items: the screen transform and its conversions, style words,
// rotated text, note boxes, arcs and the box visibility test.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "drawfixture.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/shapes.h"
#include "platform/core/numbers.h"

namespace mapengine::test {
namespace {

using platform::Point;
using platform::RecordingDc;

using GdiLayerTest = DrawTest;

// Each style word holds four hex digits, read from the top as pen style, brush, background and
// foreground colour. For 0x533E that is pen 5 (null), brush 3 (vertical hatch), background 3
// (teal) and foreground E (yellow). The pen call sets the background colour to the foreground and
// the brush call sets it to the background, so calling them in the other order would leave a
// different colour in force.
TEST_F(GdiLayerTest, StyleWordsBecomePensBrushesAndBackgrounds) {
  struct Case {
    int style, width;
    std::vector<std::string> pen, brush;
  };
  // In these cases the pen call asks for transparent mode just where the two colour digits are
  // equal (0x0000 and 0x9077) and for opaque mode where they differ.
  const Case cases[] = {
      {0x0000, 0,
       {"SetBkColor 0x00000000", "SetBkMode transparent", "SelectPen pen(solid 0 0x00000000)"},
       {"SetBkColor 0x00000000", "SelectBrush brush(null)"}},
      // Pen style 2 (dot), foreground 4 (maroon): Pen(2, 4, 3) of a text file.
      {0x2004, 3,
       {"SetBkColor 0x00000080", "SetBkMode opaque", "SelectPen pen(dot 3 0x00000080)"},
       {"SetBkColor 0x00000000", "SelectBrush brush(null)"}},
      // Brush 1: outline in the foreground (blue), fill and background in the background (red).
      {0x01C9, 1,
       {"SetBkColor 0x000000FF", "SetBkMode opaque", "SelectPen pen(solid 1 0x00FF0000)"},
       {"SetBkColor 0x000000FF", "SelectBrush brush(solid 0x000000FF)"}},
      // No pen, brush 3 (vertical hatch) in yellow on teal.
      {0x533E, 2,
       {"SetBkColor 0x0000FFFF", "SetBkMode opaque", "SelectPen pen(null 2 0x0000FFFF)"},
       {"SetBkColor 0x00808000", "SelectBrush brush(hatch vertical 0x0000FFFF)"}},
      // Pen style 9 has no pen of its own: solid.
      {0x9077, 1,
       {"SetBkColor 0x00C0C0C0", "SetBkMode transparent", "SelectPen pen(solid 1 0x00C0C0C0)"},
       {"SetBkColor 0x00C0C0C0", "SelectBrush brush(null)"}},
  };
  for (const Case& c : cases) {
    // A new context for each case keeps one style's pen, brush or background from leaking into the
    // next comparison.
    RecordingDc dc;
    platform::DcState before;
    before.pen = dc.pen();
    before.brush = dc.brush();
    before.backgroundColour = dc.backgroundColour();
    before.backgroundMode = dc.backgroundMode();
    SelectStylePen(dc, c.width, c.style);
    EXPECT_EQ(dc.lines(), c.pen) << std::hex << c.style;
    // Clearing empties the log but keeps the selected objects, so the brush lines are compared
    // alone while the pen's saved state stays pending for the restore.
    dc.clear();
    SelectStyleBrush(dc, c.style);
    EXPECT_EQ(dc.lines(), c.brush) << std::hex << c.style;
    // The restores run in the reverse order of the selections. Both calls change the background
    // colour, so the brush must hand back the pen's colour before the pen hands back the original
    // one.
    RestoreStyleBrush(dc);
    RestoreStylePen(dc);
    EXPECT_EQ(dc.pen(), before.pen);
    EXPECT_EQ(dc.brush(), before.brush);
    EXPECT_EQ(dc.backgroundColour(), before.backgroundColour);
    EXPECT_EQ(dc.backgroundMode(), before.backgroundMode);
  }
}

// The pixel height is the text size times the scale, here 0.5, so size 6 gives 3 pixels, the
// smallest height drawn here. A skipped text returns a zero extent and leaves the context
// untouched.
TEST_F(GdiLayerTest, TextOfTwoPixelsIsNotDrawnAndOfThreeIs) {
  setView(0, 0, 0.5, 200, 150);
  RecordingDc dc;
  // Text measuring would otherwise add query lines to the log, and the exact comparisons below
  // would have to include them.
  dc.setLogQueries(false);
  SetPatternColor(12);
  EXPECT_EQ(DrawOverlayText(dc, "Pier 39", 50, 60, 5, 0), (platform::Size{0, 0}));  // 2.5 rounds to 2
  EXPECT_TRUE(dc.lines().empty());
  DrawOverlayText(dc, "Pier 39", 50, 60, 6, std::numbers::pi / 6);
  // The angle of pi / 6 is 30 degrees and reaches the font as 300, in tenths of a degree. After
  // TextOut the alignment, colour, mode and font are put back in the reverse order of their
  // setting.
  EXPECT_EQ(dc.lines(), (std::vector<std::string>{
                            "SelectFont font(-3 0 esc 300 orient 0 weight 400 \"ARIAL\" as \"Liberation Sans\")",
                            "SetBkMode transparent", "SetTextColor 0x000000FF", "SetTextAlign centre|baseline",
                            "TextOut 50,60 \"Pier 39\"", "SetTextAlign left|top", "SetTextColor 0x00000000",
                            "SetBkMode opaque",
                            "SelectFont font(-12 0 esc 0 orient 0 weight 400 \"MS Sans Serif\" as \"Liberation Sans\")"}));
  dc.clear();
  const platform::Size extent = DrawOverlayText(dc, "Pier 39", 50, 60, -6, 0);
  EXPECT_GT(extent.width, 0);
  for (const std::string& l : dc.lines()) EXPECT_EQ(l.find("TextOut"), std::string::npos) << "a negative size measures";
}

// The box is a speech bubble whose tip is the given point. The body starts 10 pixels right of the
// tip and ends 20 above it, and the pointer joins its lower edge between x + 10 and x + 20. A tab
// in the text separates the two lines.
TEST_F(GdiLayerTest, NoteBoxesHoldOneLineOrTwo) {
  RecordingDc dc;
  dc.setLogQueries(false);
  // The extent depends on the selected font, so the helper measures with the note font and then
  // puts the old one back. The clear after the measurements removes these font changes from the
  // log.
  auto extentOf = [&](const std::string& s) {
    const platform::Font old = dc.selectFont(rs().NoteFont);
    const platform::Size e = dc.textExtent(s);
    dc.selectFont(old);
    return e;
  };
  const platform::Size home = extentOf("Home"), oak = extentOf("Oak St"), longer = extentOf("corner of 5th");
  dc.clear();
  Point corner = DrawNoteBox(dc, 40, 120, "Home");
  // Width and height each get 8 pixels on top of the text, 4 per side across. The text therefore
  // starts at 40 + 10 + 4 = 54, and its y of 120 - h - 18 is 2 pixels below the top edge at 120 -
  // h - 20.
  int w = home.width + 8, h = home.height + 8;
  auto polygon = [](int x, int y, int w, int h) {
    return platform::cformat("Polygon 7: %d,%d %d,%d %d,%d %d,%d %d,%d %d,%d %d,%d", x, y, x + 10, y - 20, x + 10,
                             y - h - 20, x + w + 10, y - h - 20, x + w + 10, y - 20, x + 20, y - 20, x, y);
  };
  EXPECT_EQ(calls(dc, {"Polygon", "TextOut"}),
            (std::vector<std::string>{polygon(40, 120, w, h), platform::cformat("TextOut 54,%d \"Home\"", 120 - h - 18)}));
  // The returned point is the upper right corner of the body, not the tip that was passed in.
  EXPECT_EQ(corner, (Point{40 + w + 10, 120 - h - 20}));

  dc.clear();
  corner = DrawNoteBox(dc, 40, 120, "Oak St\tcorner of 5th");
  // The wider line sets the width, and the height holds two text lines plus the same 8 pixels. The
  // second line starts one pixel below the middle of the body, which lies at 120 - 20 - h / 2.
  w = std::max(oak.width, longer.width) + 8;
  h = 2 * oak.height + 8;
  EXPECT_EQ(calls(dc, {"Polygon", "TextOut"}),
            (std::vector<std::string>{polygon(40, 120, w, h), platform::cformat("TextOut 54,%d \"Oak St\"", 120 - h - 18),
                                      platform::cformat("TextOut 54,%d \"corner of 5th\"", 120 - h / 2 - 19)}));
  EXPECT_EQ(corner, (Point{40 + w + 10, 120 - h - 20}));
  EXPECT_EQ(dc.pen(), platform::Pen()) << "the note box puts the context back";
  EXPECT_EQ(dc.textAlign(), platform::textalign::Left | platform::textalign::Top);
}

// Top is rounded to a whole map unit, so measuring from Bottom gives another pixel than measuring
// from Top. Here y = 2000 lands on (2008 - 2000) * 20 = 160 and not on 150. The overlay
// conversions must use the same edge as WorldToScreen, or items would sit 10 pixels off the map.
TEST_F(GdiLayerTest, ConversionsMeasureFromTheTopOfTheView) {
  // 20 pixels per map unit across a 150-pixel height: 7.5 units, so the rounded Top lies half a
  // unit (10 pixels) above Bottom + height.
  setView(1000, 2000, 20.0, 200, 150);
  EXPECT_EQ(CurView().Top, 2008);
  for (MapUnit y = 2000; y <= 2008; ++y) {
    int32_t sx, sy;
    WorldToScreen(1005, y, sx, sy);
    EXPECT_EQ(WorldToScreenYR(y), sy) << "items sit where the map is drawn";
    EXPECT_EQ(ScreenToWorldYR(sy), double(y)) << "a point converted there and back stays";
    EXPECT_EQ(WorldToScreenXR(1005), sx);
    EXPECT_EQ(ScreenToWorldXR(sx), 1005.0);
  }
}

// Results stay within 16 bits, since a wrapped value would put a far point back inside the
// drawing. A NaN gives the fixed value 1.
TEST_F(GdiLayerTest, FarPointsSaturateOrAreClampedInsteadOfWrapping) {
  EXPECT_EQ(WorldToScreenXR(1e12), 32767);
  EXPECT_EQ(WorldToScreenXR(-1e12), -32767);
  EXPECT_EQ(WorldToScreenYR(-1e12), 32767);
  EXPECT_EQ(WorldToScreenXR(NAN), 1);
  int16_t sx, sy;
  // The clamped map point is (32000, -32000). With y running down from 150 at the view's bottom,
  // that gives 150 + 32000 = 32150, which still fits an int16_t.
  OverlayPointToScreen(1e9, -1e9, sx, sy);
  EXPECT_EQ(sx, 32000) << "clamped to the drawing window first";
  EXPECT_EQ(sy, 150 + 32000);
  // With no scale the conversion returns 1 and does not divide by zero.
  CurView().ScaleX = 0;
  EXPECT_EQ(ScreenToWorldXR(10), 1.0);
}

// The overlay conversions apply the instance offset and scale, while WorldToScreen takes map units
// as they are. Applying the transform twice would turn x = 4 into 10 + 2 * 18 = 46 and not 18.
TEST_F(GdiLayerTest, TheInstanceTransformIsAppliedOnce) {
  setView(0, 0, 2.0, 200, 150);
  rs().instance = InstanceTransform{10, 5, 2, 3};
  // Stored (4, 6) is the map point (10 + 2 * 4, 5 + 3 * 6) = (18, 23).
  int32_t mx, my;
  WorldToScreen(18, 23, mx, my);
  EXPECT_EQ(WorldToScreenXR(4), mx);
  EXPECT_EQ(WorldToScreenYR(6), my);
  EXPECT_EQ(OverlayPointToScreen(4, 6), (Point{mx, my}));
  EXPECT_TRUE(OverlayBoxVisible(4, 6, 4, 6));
  // At 2 pixels per unit the view is 100 units wide, so an untransformed x of 60 would count as
  // visible. The check fails if the box test forgets the instance.
  EXPECT_FALSE(OverlayBoxVisible(60, 6, 70, 6)) << "stored x 60 is map x 130, right of the view";
  rs().instance = InstanceTransform{};
  EXPECT_EQ(OverlayPointToScreen(18, 23), (Point{mx, my}));
}

// With aspect 0.8 the scale is 0.5 pixels per unit across and 0.625 down. Because the two differ,
// the turn must keep pixel distances; turning map units before scaling would skew the map.
TEST_F(GdiLayerTest, TurnedMapsStayRigidAndClicksMapBack) {
  setView(10000, 20000, 0.5, 400, 300, 0.8);
  rs().options.RotationAngle = 30 * std::numbers::pi / 180;
  const std::pair<MapUnit, MapUnit> pts[] = {{10100, 20100}, {10700, 20500}, {10400, 20000}, {10000, 20240}};
  for (const auto& [x, y] : pts) {
    int32_t sx, sy, ux, uy;
    WorldToScreen(x, y, sx, sy);
    // The overlay conversions back to map units expect an unturned pixel, so a click is unrotated
    // first. The tolerance of 3 units allows for rounding to whole pixels.
    UnrotateScreenPoint(sx, sy, ux, uy);
    EXPECT_NEAR(ScreenToWorldXR(ux), x, 3.0) << x << "," << y;  // a pixel is 2 map units across
    EXPECT_NEAR(ScreenToWorldYR(uy), y, 3.0);
  }
  // Distances on the screen are those of the unturned map.
  auto screenDistance = [](std::pair<MapUnit, MapUnit> a, std::pair<MapUnit, MapUnit> b) {
    int32_t ax, ay, bx, by;
    WorldToScreen(a.first, a.second, ax, ay);
    WorldToScreen(b.first, b.second, bx, by);
    return std::hypot(double(ax - bx), double(ay - by));
  };
  // These distances must be taken before the angle is reset, because the helper reads the current
  // render state. The second pair is 200 by 150 pixels apart, so both results should be near 250.
  const double turned = screenDistance(pts[0], pts[1]), turned2 = screenDistance(pts[2], pts[3]);
  rs().options.RotationAngle = 0;
  EXPECT_NEAR(turned, screenDistance(pts[0], pts[1]), 1.5);
  EXPECT_NEAR(turned2, screenDistance(pts[2], pts[3]), 1.5);
}

TEST_F(GdiLayerTest, ArcPointsRunFromTheExactStartToTheExactEnd) {
  // The point already in the list shows that ArcPoints appends and does not clear what the caller
  // has collected.
  std::vector<Point> pts{{1, 1}};
  ArcPoints(0, pts, 0, 0, std::numbers::pi, 40, 100, 75);
  // Four segments: 0, 45, 90, 135 and 180 degrees about (100, 75) (screen y = 150 - y).
  EXPECT_EQ(pts, (std::vector<Point>{{1, 1}, {140, 75}, {128, 47}, {100, 35}, {72, 47}, {60, 75}}));
  // Aspect 0.5 doubles the vertical scale to 2 pixels per unit. Halving the y offsets, 20 to 10
  // units, cancels that, so the arc stays round with a radius of 20 pixels.
  setView(0, 0, 1.0, 200, 150, 0.5);
  pts.clear();
  ArcPoints(2, pts, std::numbers::pi / 2, 0, std::numbers::pi, 20, 100, 40);
  // Turned by 90 degrees, y scaled by the aspect ratio: (0, 10), (-20, 0), (0, -10) about the centre.
  ASSERT_EQ(pts.size(), 3u);
  int32_t x, y;
  WorldToScreen(100, 50, x, y);
  EXPECT_EQ(pts[0], (Point{x, y}));
  WorldToScreen(80, 40, x, y);
  EXPECT_EQ(pts[1], (Point{x, y}));
  WorldToScreen(100, 30, x, y);
  EXPECT_EQ(pts[2], (Point{x, y}));
}

// The view covers x 0 to 200 and y 0 to 150, edges included. The box from (190, 160) to (250, 140)
// has its y values in falling order and still counts, so callers need not sort the corners.
TEST_F(GdiLayerTest, BoxesAreVisibleWhenTheyMeetTheView) {
  struct Case {
    double x1, y1, x2, y2;
    bool visible;
  };
  const Case cases[] = {
      {10, 10, 20, 20, true}, {-50, -50, 0, 0, true},  // touching the corner
      {-50, -50, -1, 300, false}, {190, 160, 250, 140, true}, {201, 10, 300, 20, false}, {50, 151, 60, 400, false},
      {-100, -100, 500, 500, true},
  };
  for (const Case& c : cases) EXPECT_EQ(OverlayBoxVisible(c.x1, c.y1, c.x2, c.y2), c.visible) << c.x1 << "," << c.y1;
  rs().options.RotationAngle = std::numbers::pi / 4;
  EXPECT_TRUE(OverlayBoxVisible(-20, -20, -10, -10)) << "a turned view shows beyond its unturned corners";
}

// A polygon goes out as one filled call in the screen mode, but in the plain mode each segment
// passes through the line routine.
TEST_F(GdiLayerTest, OverlayShapesHonourTheLineMode) {
  const Point pts[] = {{10, 10}, {50, 10}, {50, 40}};
  RecordingDc dc;
  DrawOverlayPolygon(dc, pts, 3);
  EXPECT_EQ(calls(dc, {"Polygon", "LineTo"}), (std::vector<std::string>{"Polygon 3: 10,10 50,10 50,40"}));
  SetLineMode(LmPlain);
  dc.clear();
  DrawOverlayPolygon(dc, pts, 3);
  EXPECT_EQ(calls(dc, {"Polygon", "LineTo"}),
            (std::vector<std::string>{"LineTo 50,10 from 10,10", "LineTo 50,40 from 50,10"}))
      << "segments only: the polygon is not closed";
  const Point rings[] = {{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 20}, {30, 30}};
  const int counts[] = {3, 3};
  // The counts split the flat point list into rings. Three points give two segments each, hence
  // four lines, and no line may join (10, 10) to (20, 20).
  dc.clear();
  DrawOverlayPolyPolygon(dc, rings, counts, 2);
  EXPECT_EQ(calls(dc, {"PolyPolygon", "LineTo"}).size(), 4u) << "each ring's two segments";
  SetLineMode(LmScreen);
  dc.clear();
  DrawOverlayPolyPolygon(dc, rings, counts, 2);
  EXPECT_EQ(calls(dc, {"PolyPolygon", "LineTo"}),
            (std::vector<std::string>{"PolyPolygon 2: [0,0 10,0 10,10] [20,20 30,20 30,30]"}));
  dc.clear();
  // The marker is a red diamond reaching 3 pixels each way from its centre, and the previous brush
  // is selected again afterwards.
  DrawVertexMarker(dc, 30, 30);
  EXPECT_EQ(dc.lines(), (std::vector<std::string>{"SelectBrush brush(solid 0x000000FF)",
                                                  "Polygon 4: 27,30 30,27 33,30 30,33",
                                                  "SelectBrush brush(solid 0x00FFFFFF)"}));
}

// A lone E9 byte is not valid UTF-8, so it is read as Latin-1 and becomes C3 A9. Bytes that are
// already valid pass unchanged, since converting them again would garble the text.
TEST(GdiLayerText, EngineTextIsShownAsLatin1UnlessItIsUtf8) {
  EXPECT_EQ(EngineTextToUtf8("Caf\xE9"), "Caf\xC3\xA9");
  EXPECT_EQ(EngineTextToUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9");
  EXPECT_EQ(EngineTextToUtf8("Main St"), "Main St");
}

}  // namespace
}  // namespace mapengine::test
