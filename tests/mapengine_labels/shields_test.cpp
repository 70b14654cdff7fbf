// Route shields, place markers and landmark boxes: the route number rules, the shield list's limits
// and spacing, and the exact outline points of every shield type and marker kind (the expected
// points worked out from the outline tables with the integer scaling, text 6 pixels a character
// and 10 high).
#include <gtest/gtest.h>

#include "labelsfixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/labels/labelstate.h"
#include "mapcontrol/engine/labels/labelwriter.h"
#include "mapcontrol/engine/labels/shields.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/render/rendererstate.h"

using namespace mapengine;
using labelstest::FixedDc;
using labelstest::linesWith;
using labelstest::texts;

namespace {

// Makes a one-byte string from a character code, so that the tables below can put a route word in
// front of a number with +.
ShortStr code(int c) { return ShortStr(std::string_view(std::string(1, char(c)))); }

// The shape calls of a drawing, in order.
std::vector<std::string> shapes(const platform::RecordingDc& dc) {
  // Pens, brushes and texts are left out, so an exact comparison covers the outlines and their
  // order alone. Colours are checked separately with linesWith.
  return rendertest::calls(dc, {"Polygon", "Polyline", "Rectangle", "RoundRect", "Ellipse"});
}

// Uses the recorder's own formatting, so the result can be searched for inside a recorded pen or
// brush line.
std::string colour(platform::ColorRef c) { return platform::RecordingDc::format(c); }

}  // namespace

// Checks the classification first, then the class switches, and last the calls that put shields on
// the list. The order matters because the class switches have to be on again before the list is
// filled.
TEST_F(LabelsTest, RouteNumbersBecomeShieldsByTheirRouteWordAndClass) {
  RendererState& r = renderer();
  const struct {
    ShortStr part;
    int type;  // -1: no shield
    const char* text;
  } cases[] = {
      {code(15) + "5", 0, "5"},
      {code(16) + "50", 1, "50"},
      {code(17) + "99", 2, "99"},
      {code(18) + "J2", 2, "J2"},
      {code(19) + "7", 2, "7"},
      {code(20) + "12", 3, "12"},
      {"C12", 11, "C12"},
      {"A1A", 11, "A1A"},
      {"CA12", -1, ""},
      {"H3", 10, "H3"},
      {code(15) + "1 2 3", 0, "123"},
      {code(16) + "12345", -1, ""},
      {code(15) + "1234567", -1, ""},
      {"OLD " + code(16) + "101", 1, "101"},
      {"MAPLE AVE", -1, ""},
      {"", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part.str());
    int32_t type = -1;
    ShortStr text;
    const bool shield = RouteNumberShield(c.part, type, text);
    // A refusal is folded into -1 to match the table. The text is compared only for a shield, so
    // nothing is asked of the output after a refusal.
    EXPECT_EQ(shield ? type : -1, c.type);
    if (shield) EXPECT_EQ(text.str(), c.text);
  }
  // The road class of the route word must be drawn; a point file draws interstate shields anyway.
  int32_t type = -1;
  ShortStr text;
  // The four classes go off together, so each route word is refused whichever of them it belongs
  // to.
  r.ClassOn[9] = r.ClassOn[10] = r.ClassOn[11] = r.ClassOn[12] = 0;
  for (const int c : {15, 16, 17, 20}) EXPECT_FALSE(RouteNumberShield(code(c) + "5", type, text)) << c;
  r.fileKind = FkPoint;
  EXPECT_TRUE(RouteNumberShield(code(15) + "5", type, text));
  EXPECT_FALSE(RouteNumberShield(code(16) + "5", type, text));
  // Both settings go back, or the scans below would still run under the point file rule with four
  // road classes off.
  r.fileKind = FkStreet;
  r.ClassOn.fill(1);

  // A name with two route numbers offers both at its point: the first takes the place, the
  // second's square collides with it. The switches turn shields off.
  ScanRouteShields(code(15) + "5/" + code(16) + "50", 50, 50);
  // Route number 50 collides here too, with the 7. Four offers therefore leave two entries; a 50
  // that got through at either point would make a third.
  ScanRouteShields(code(20) + "7/" + code(16) + "50", 120, 50);
  ASSERT_EQ(labelState().shields.size(), 2u);
  EXPECT_EQ(labelState().shields[0].text.str(), "5");
  EXPECT_EQ(labelState().shields[1].text.str(), "7");
  labelState().clearLists();
  // Each switch is turned off while the other is on, so each has to refuse by itself. One check at
  // the end serves both, since a shield let through by either call would still be listed.
  renderState().options.ShowShields = false;
  ClassifyRouteNumber(code(15) + "5", 50, 50);
  renderState().options.ShowShields = true;
  r.settings.ShieldSwitch = false;
  ClassifyRouteNumber(code(15) + "5", 50, 50);
  EXPECT_TRUE(labelState().shields.empty());
}

// The table brackets each of the four borders with the last point refused and the first point
// kept; the borders themselves are inside. The offers after it stay well within the area, so a
// refusal there has another cause.
TEST_F(LabelsTest, ShieldsStayOffTheBorderAndOtherLabels) {
  // The fixture's drawing area is 200 x 150: x from 12 to 197, y from 12 to 138.
  const struct {
    int x, y;
    bool kept;
  } cases[] = {{11, 50, false}, {12, 50, true}, {197, 50, true}, {198, 50, false},
               {50, 11, false}, {50, 12, true}, {50, 138, true}, {50, 139, false}};
  for (const auto& c : cases) {
    // The check counts entries, so a shield kept in the previous case must not remain.
    labelState().clearLists();
    AddShield("5", 0, c.x, c.y);
    EXPECT_EQ(labelState().shields.size(), c.kept ? 1u : 0u) << c.x << "," << c.y;
  }
  // Runs one offer on cleared lists and tells whether a shield came of it. Any label in the way
  // has to be recorded inside the offer, after the clearing.
  auto kept = [](auto&& offer) {
    labelState().clearLists();
    offer();
    return !labelState().shields.empty();
  };
  EXPECT_FALSE(kept([] { AddShield("", 0, 50, 50); }));
  EXPECT_FALSE(kept([] {
    RecordPlaced({40, 40, 60, 60});
    AddShield("5", 0, 50, 50);
  }));
  // The label ends at y 60 and the shield's point lies 12 pixels below it, so the square and its
  // margin together must reach less than that upwards.
  EXPECT_TRUE(kept([] {
    RecordPlaced({40, 40, 60, 60});
    AddShield("5", 0, 50, 72);
  })) << "the square (with its 1-pixel margin) clears the label";
  rendertest::setViewMiles(0, 0, 300);
  EXPECT_FALSE(kept([] { AddShield("5", 0, 50, 50); })) << "coarser than 250 miles per inch";
  // The same offer at a finer scale is kept, which shows that the scale alone caused the refusal
  // above.
  rendertest::setViewMiles(0, 0, 200);
  EXPECT_TRUE(kept([] { AddShield("5", 0, 50, 50); }));
}

TEST_F(LabelsTest, TheShieldListHoldsFiftyPlacesOfANumberAndNinetyNineNumbers) {
  rendertest::setView(0, 0, 1.0, 2000, 2000);
  auto& list = labelState().shields;
  // The points form a grid 30 pixels apart, 30 to a row, so no shield collides with its neighbour.
  // Offer 49 lands at x 20 + 19 * 30 = 590, y 50 and is the last one kept; offer 50, at x 620, is
  // one too many.
  for (int i = 0; i < 51; ++i) AddShield("5", 0, 20 + (i % 30) * 30, 20 + (i / 30) * 30);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(int(list[0].positions.size()), LabelState::kShieldPositionsMax);
  EXPECT_EQ(list[0].positions.back(), (platform::Point{20 + 19 * 30, 50})) << "the 51st is dropped";
  labelState().clearLists();
  // The numbers run from 100 to 199, each at its own grid point, so each needs an entry of its
  // own. The hundredth, 199, finds the list full.
  for (int i = 0; i < 100; ++i) AddShield(ShortStr(std::to_string(100 + i)), 1, 20 + (i % 30) * 30, 20 + (i / 30) * 30);
  EXPECT_EQ(int(list.size()), LabelState::kShieldsMax);
  EXPECT_TRUE(std::none_of(list.begin(), list.end(), [](const ShieldEntry& e) { return e.text == "199"; }));
}

// Positions are offered out of order but drawn in rising order along the axis they spread on. Each
// is measured from the last one drawn, not from its nearest neighbour.
TEST_F(LabelsTest, ShieldsOfOneNumberStayMoreThan200PixelsApartAlongTheirSpread) {
  rendertest::setView(0, 0, 1.0, 1000, 400);
  // In order these are 20, 120, 230, 300 and 440. 20 is drawn, 120 is only 100 further, 230 is 210
  // further and drawn, 300 is 70 further, and 440 is again 210 further and drawn.
  for (const int x : {300, 20, 440, 120, 230}) AddShield("7", 3, x, 100);  // along x
  // In order: 20 is drawn, 150 is 130 further and skipped, 250 is 230 further and drawn, and 380
  // is only 130 beyond that.
  for (const int y : {380, 20, 150, 250}) AddShield("8", 3, 600, y);       // along y
  FixedDc dc({1000, 400});
  DrawShields(dc);
  // Drawing uses the list up, so a second call would have nothing left to draw.
  EXPECT_TRUE(labelState().shields.empty());
  // "7X" is 12 x 10: boxes 15 x 11.
  EXPECT_EQ(shapes(dc),
            (std::vector<std::string>{"Rectangle 13,95,28,106", "Rectangle 223,95,238,106", "Rectangle 433,95,448,106",
                                      "Rectangle 593,15,608,26", "Rectangle 593,245,608,256"}));
  EXPECT_EQ(texts(dc), (std::vector<std::string>{"7", "7", "7", "8", "8"}));
}

TEST_F(LabelsTest, EveryShieldTypeHasItsExactOutline) {
  const struct {
    int type;
    const char* text;
    std::vector<std::string> shapes;
    const char* drawn;
  } cases[] = {
      {0,
       "5",
       {"Polygon 22: 95,95 94,96 94,98 94,99 94,101 95,103 96,104 97,105 98,106 100,107 100,107 100,107 102,106 "
        "103,105 104,104 105,103 106,101 106,99 106,98 106,96 105,95 95,95",
        "Polygon 15: 105,95 95,95 95,93 96,92 97,93 98,93 100,93 100,92 100,93 102,93 103,93 104,92 105,93 105,95 "
        "105,95"},
       "5"},
      {1,
       "50",
       {"Polygon 52: 100,107 100,107 100,107 101,106 102,106 103,106 103,106 105,106 106,105 107,104 109,102 109,101 "
        "109,100 109,99 108,97 107,96 107,95 108,94 108,94 105,91 104,92 103,92 102,92 101,93 101,92 100,92 100,91 "
        "100,92 99,92 99,93 98,93 97,92 96,92 95,91 92,94 92,94 93,95 93,96 92,97 91,99 91,100 91,101 91,102 93,104 "
        "94,105 95,106 97,106 97,106 98,106 99,106 100,107 100,107"},
       "50"},
      {2, "99", {"RoundRect 91,95,109,106 corner 7,7"}, "99"},
      {3, "12", {"Rectangle 91,95,109,106"}, "12"},
      {6,
       "A",
       {"Polygon 35: 94,101 95,101 94,97 95,97 96,100 99,100 99,100 100,100 100,99 99,97 99,93 98,88 99,88 100,92 "
        "102,100 104,100 105,101 105,101 105,102 104,103 102,103 100,111 99,113 98,113 99,110 99,106 100,104 100,103 "
        "99,102 99,102 96,102 95,106 94,106 95,102 94,102",
        "Polygon 19: 94,101 95,101 94,97 95,97 96,100 99,100 99,100 100,100 100,99 99,97 99,93 98,88 99,88 100,92 "
        "102,100 104,100 105,101 105,101 105,102",
        "Polyline 35: 94,101 95,101 94,97 95,97 96,100 99,100 99,100 100,100 100,99 99,97 99,93 98,88 99,88 100,92 "
        "102,100 104,100 105,101 105,101 105,102 104,103 102,103 100,111 99,113 98,113 99,110 99,106 100,104 100,103 "
        "99,102 99,102 96,102 95,106 94,106 95,102 94,102"},
       "A"},
      {7, "7", {"Rectangle 93,95,108,106"}, "7"},
      {8, "8", {"RoundRect 93,93,108,108 corner 10,10"}, "8"},
      {10,
       "HW12",
       {"Polygon 12: 100,93 108,93 107,94 107,106 106,107 100,107 100,107 94,107 93,106 93,94 92,93 100,93",
        "Polygon 38: 100,93 99,94 98,94 98,97 96,94 96,96 94,95 94,99 93,99 93,99 95,100 93,105 99,105 100,107 94,107 "
        "93,106 93,94 92,93 100,93 108,93 107,94 107,94 107,106 106,107 100,107 101,105 106,105 104,100 107,99 107,99 "
        "105,99 106,95 104,96 104,94 102,97 102,94 101,94 100,93"},
       "12"},
      {11,
       "CA12",
       {"Polygon 15: 100,108 106,104 106,93 104,93 103,92 104,92 104,91 100,90 96,91 96,92 97,92 96,93 94,93 94,104 "
        "100,108"},
       "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    FixedDc dc;
    // All shields are centred on the same point, and their text lands at (100, 106) whatever the
    // outline. Types 10 and 11 write the number without its leading letters: "HW12" and "CA12"
    // both give "12".
    DrawShield(dc, c.type, c.text, 100, 100);
    EXPECT_EQ(shapes(dc), c.shapes);
    EXPECT_EQ(linesWith(dc, "TextOut"), (std::vector<std::string>{"TextOut 100,106 \"" + std::string(c.drawn) + "\""}));
  }
  FixedDc dc;
  // Neither a lower-case letter nor a hyphen is printed, so this text counts as blank, just like
  // the spaces in the next call.
  DrawShield(dc, 0, "a-b", 100, 100);
  DrawShield(dc, 0, "   ", 100, 100);
  EXPECT_TRUE(shapes(dc).empty()) << "nothing printable, no shield";
  // The unprintable x turns into a blank and keeps its place, while the trailing blanks go: "x5  "
  // becomes " 5". The context is shared with the two calls above, so the single text also shows
  // that they wrote nothing.
  DrawShield(dc, 3, "x5  ", 100, 100);
  EXPECT_EQ(texts(dc), (std::vector<std::string>{" 5"}));
}

TEST_F(LabelsTest, EveryPlaceMarkerKindHasItsExactShape) {
  // Kind 6 draws one outline three times: all 35 points as a polygon, the first 19 of them as a
  // second polygon, and then the whole outline again as a line.
  const std::string six[3] = {
      "Polygon 35: 87,101 88,101 87,96 88,97 91,100 97,100 98,100 99,100 99,99 98,96 97,92 95,87 97,87 100,91 105,100 "
      "108,100 112,101 112,101 112,102 108,103 105,103 100,112 97,115 95,115 97,110 98,107 99,104 99,103 98,102 97,102 "
      "91,102 88,106 87,107 88,102 87,102",
      "Polygon 19: 87,101 88,101 87,96 88,97 91,100 97,100 98,100 99,100 99,99 98,96 97,92 95,87 97,87 100,91 105,100 "
      "108,100 112,101 112,101 112,102",
      "Polyline 35: 87,101 88,101 87,96 88,97 91,100 97,100 98,100 99,100 99,99 98,96 97,92 95,87 97,87 100,91 105,100 "
      "108,100 112,101 112,101 112,102 108,103 105,103 100,112 97,115 95,115 97,110 98,107 99,104 99,103 98,102 97,102 "
      "91,102 88,106 87,107 88,102 87,102"};
  const struct {
    int kind;
    std::vector<std::string> shapes;
  } cases[] = {
      {0, {"Ellipse 96,96,104,104"}},
      {1, {"Ellipse 97,97,103,103"}},
      {2, {"Polygon 5: 98,100 100,98 102,100 100,102 98,100"}},
      {3, {"Rectangle 95,95,105,105", "Rectangle 97,97,103,103"}},
      {4, {"Polygon 5: 97,100 100,97 103,100 100,103 97,100"}},
      {5, {"Ellipse 95,95,105,105", "Ellipse 97,97,103,103"}},
      {6, {six[0], six[1], six[2]}},
      {7, {"Ellipse 97,97,103,103"}},
      {8, {"Ellipse 97,97,103,103"}},
      {9, {"Ellipse 95,95,105,105", "Ellipse 97,97,103,103"}},
      {10, {"Rectangle 98,98,103,103"}},
      {11, {"Rectangle 98,98,103,103"}},
      {12, {"Ellipse 98,98,103,103"}},
      {13, {"Ellipse 99,99,102,102"}},
      {14, {}},
  };
  // Several kinds share a shape, such as 1, 7 and 8, so this table cannot tell them apart. The
  // colour checks below cover kinds 0 and 7.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    FixedDc dc;
    PlaceMarker(dc, c.kind, 100, 100);
    EXPECT_EQ(shapes(dc), c.shapes);
  }
  // A ColorRef holds red in its low byte and blue in its high one, so 0x0000FF is red and 0xFF0000
  // is blue.
  const std::string red = colour(platform::ColorRef(0x0000FF)), blue = colour(platform::ColorRef(0xFF0000));
  FixedDc dc;
  PlaceMarker(dc, 0, 100, 100);
  EXPECT_FALSE(linesWith(dc, "SelectPen pen(solid 1 " + red + ")").empty()) << "kind 0 has a red outline";
  dc.clear();
  PlaceMarker(dc, 7, 100, 100);
  EXPECT_FALSE(linesWith(dc, "SelectPen pen(solid 1 " + colour(platform::colors::white) + ")").empty());
  EXPECT_FALSE(linesWith(dc, "SelectBrush brush(solid " + blue + ")").empty());
  // The kind 7 marker's blue fill has to turn black in this mode. It is switched off again before
  // the next check.
  mapSettings().BlackWhite = true;
  dc.clear();
  PlaceMarker(dc, 7, 100, 100);
  EXPECT_FALSE(linesWith(dc, "SelectBrush brush(solid " + colour(platform::colors::black) + ")").empty());
  mapSettings().BlackWhite = false;

  // Heights follow the view's inverse aspect.
  CurView().Aspect = 2;
  dc.clear();
  PlaceMarker(dc, 1, 100, 100);
  // With an aspect of 2 the circle of kind 1 keeps its width of 6, from 97 to 103, while its
  // height drops from 6 to 3, from 99 to 102.
  EXPECT_EQ(shapes(dc), (std::vector<std::string>{"Ellipse 97,99,103,102"}));
}

TEST_F(LabelsTest, LandmarkBoxesShowTheTypesColourAndOnRequestItsNumber) {
  const RenderState& rs = renderState();
  // The expected colour comes from the same lookup functions and palette, so a changed palette
  // does not break the test. The mask keeps the index within 0 to 15.
  const std::string fill = colour(rs.BasicColors[size_t(LandmarkColor(LandmarkTypeClass(35)) & 15)]);
  // The range is tested on the number without its sign: 71 is refused with either sign, and zero
  // draws nothing.
  for (const int n : {0, 71, -71}) {
    FixedDc dc;
    DrawNumberBox(dc, 100, 100, n);
    EXPECT_TRUE(shapes(dc).empty()) << n;
  }
  FixedDc dc;
  DrawNumberBox(dc, 100, 100, 35);
  // A positive number gives a small box, 5 wide and 4 high, without outline or text.
  EXPECT_EQ(shapes(dc), (std::vector<std::string>{"Rectangle 98,99,103,103"}));
  EXPECT_FALSE(linesWith(dc, "SelectPen pen(null").empty());
  EXPECT_FALSE(linesWith(dc, "SelectBrush brush(solid " + fill + ")").empty());
  EXPECT_TRUE(texts(dc).empty());
  dc.clear();
  // The minus sign asks for the number to be shown. The box grows to 19 by 10 around it, and the
  // text is written as 35, without the sign or the measured blank.
  DrawNumberBox(dc, 100, 100, -35);  // "35 " is 18 x 10
  EXPECT_EQ(shapes(dc), (std::vector<std::string>{"Rectangle 91,96,110,106"}));
  EXPECT_EQ(linesWith(dc, "TextOut"), (std::vector<std::string>{"TextOut 100,106 \"35\""}));
  mapSettings().BlackWhite = true;
  dc.clear();
  DrawNumberBox(dc, 100, 100, 35);
  EXPECT_FALSE(linesWith(dc, "SelectBrush brush(solid " + colour(platform::colors::black) + ")").empty());
}
