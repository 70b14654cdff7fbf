// Placement of labels: the placed-rectangle test, the drawn-name set, the two-line split, the label
// writer, the place-name rule, the place label queue and its kinds, the code colours, and texts
// from map data at their limits.
#include <gtest/gtest.h>

#include <string>

#include "labelsfixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/labels/labelstate.h"
#include "mapcontrol/engine/labels/labelwriter.h"
#include "mapcontrol/engine/labels/landmarks.h"
#include "mapcontrol/engine/labels/placelabels.h"
#include "mapcontrol/engine/labels/streetlabels.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/render/classstyles.h"
#include "mapcontrol/engine/render/rendererstate.h"

using namespace mapengine;
using labelstest::FixedDc;
using labelstest::linesWith;
using labelstest::texts;
using platform::Rect;

namespace {

// Sets a large drawing area at the scale of `miles` per inch (1 pixel a map unit otherwise).
void largeView(double miles = 0) { rendertest::setView(0, 0, miles > 0 ? ScaleForMiles(miles) : 1.0, 4000, 4000); }

}  // namespace

// LabelCollides tests and records in one call: a rectangle that is free goes into the placed list
// at once, so asking again about the same rectangle gives the opposite answer.
TEST_F(LabelsTest, PlacedRectanglesCollideByTheirCentresAndRecordWhatWasAsked) {
  const Rect first{100, 100, 160, 110};
  const struct {
    Rect r;
    int dx, dy;
    bool collides;
    const char* why;
  } cases[] = {
      {{100, 100, 120, 110}, 0, 0, true, "the same top left corner"},
      {{150, 105, 200, 115}, 0, 0, true, "overlapping"},
      {{160, 100, 200, 110}, 0, 0, false, "touching on the right"},
      {{163, 100, 200, 110}, 0, 0, false, "3 pixels apart"},
      {{163, 100, 200, 110}, 5, 0, true, "3 pixels apart, inflated by 5"},
      {{100, 108, 160, 118}, 0, 0, true, "2 pixels over the bottom"},
      {{100, 108, 160, 118}, 0, -2, false, "2 pixels over the bottom, shrunk by 2"},
      {{20, 300, 80, 310}, 0, 0, false, "far below"},
  };
  auto& placed = labelState().placed;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Started afresh for each case, because a free rectangle has been added to the list.
    placed.assign({first});
    // The margins change only the test. Inflated by 5, a left edge of 163 becomes 158, inside the
    // first rectangle's right edge of 160. Shrunk by 2, a top of 108 becomes 110 and merely
    // touches the bottom.
    EXPECT_EQ(LabelCollides(c.r, c.dx, c.dy), c.collides);
    if (!c.collides) {
      ASSERT_EQ(placed.size(), 2u);
      // The list is kept in order of position, not of arrival, so either slot is accepted.
      EXPECT_TRUE(placed[0] == c.r || placed[1] == c.r) << "recorded as given, not inflated";
    }
  }
  placed.clear();
  EXPECT_FALSE(LabelCollides(first, 9, 9)) << "the first label always fits";
  EXPECT_EQ(placed.size(), 1u);

  // A full list: new rectangles are not recorded, but the old ones still keep labels away.
  placed.clear();
  // Fills the list with 50 x 10 rectangles, forty to a row and 100 apart. Their right edges end at
  // 3950, so the rectangle at 5000 used below is free however many rows there are.
  for (int i = 0; i < LabelState::kPlacedMax; ++i)
    RecordPlaced({(i % 40) * 100, (i / 40) * 100, (i % 40) * 100 + 50, (i / 40) * 100 + 10});
  EXPECT_FALSE(LabelCollides({5000, 5000, 5050, 5010}, 0, 0));
  EXPECT_FALSE(LabelCollides({5000, 5000, 5050, 5010}, 0, 0)) << "the first was not recorded";
  // Overlaps the very first rectangle, 0,0 to 50,10.
  EXPECT_TRUE(LabelCollides({10, 5, 40, 15}, 0, 0));
  EXPECT_EQ(int(placed.size()), LabelState::kPlacedMax);
  // The order is by top, then left, and must hold however many rectangles have been put in.
  EXPECT_TRUE(std::is_sorted(placed.begin(), placed.end(), [](const Rect& a, const Rect& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  }));
}

// AlreadyDrawn answers and records in one call, so the first question about a name gives false and
// the next one true. The twelfth character decides here: HOSPITAL and STORE both follow
// \"NORTHGATE GE\", while GARDENS gives \"NORTHGATE GA\".
TEST_F(LabelsTest, NamesAreDrawnOncePerPassByTheirFirstTwelveCharacters) {
  EXPECT_FALSE(AlreadyDrawn("NORTHGATE GENERAL HOSPITAL"));
  EXPECT_TRUE(AlreadyDrawn("NORTHGATE GENERAL HOSPITAL"));
  EXPECT_TRUE(AlreadyDrawn("NORTHGATE GENERAL STORE")) << "the same first 12 characters";
  EXPECT_FALSE(AlreadyDrawn("NORTHGATE GARDENS"));
  // An empty name is recorded like others, so it too is new only once.
  EXPECT_FALSE(AlreadyDrawn(""));
  EXPECT_TRUE(AlreadyDrawn(""));
  // A full set records no more names: they always count as new.
  labelState().drawnNames.clear();
  // These names already differ within their first twelve characters, so each takes a place of its
  // own in the set.
  for (int i = 0; i < LabelState::kDrawnNamesMax; ++i) AlreadyDrawn(ShortStr("NAME " + std::to_string(1000 + i)));
  EXPECT_FALSE(AlreadyDrawn("LATECOMER"));
  EXPECT_FALSE(AlreadyDrawn("LATECOMER"));
  EXPECT_TRUE(AlreadyDrawn("NAME 1000"));
}

// The break nearest the middle wins. \"Northgate General Hospital\" has 26 characters and blanks
// at 10 and 18; the middle is 13, so 10 is nearer. In \"abcd efg hijklm\" the blanks at 5 and 9
// are equally far from 7, and the later one is taken.
TEST_F(LabelsTest, LongNamesSplitNearTheirMiddle) {
  const struct {
    const char* text;
    const char* first;  // nullptr: no split
    const char* second;
  } cases[] = {
      {"Northgate General Hospital", "Northgate", "General Hospital"},  // the nearer blank, backwards
      {"win Lakes Village", "win Lakes", "Village"},                    // the nearer blank, forwards
      {"abcd efg hijklm", "abcd efg", "hijklm"},                        // a tie goes forwards
      {"Saint-Laurent", "Saint", "Laurent"},                            // at a hyphen
      {"A B Creek Road", nullptr, nullptr},                             // characters 2 and 4 blank
      {"Big Lake", nullptr, nullptr},                                   // a line under 4 characters
      {"Abcdefghijklmnop", nullptr, nullptr},                           // nowhere to split
      {"", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The preset texts show that a refused split leaves both results as they were, so a caller
    // must look at the return value first.
    ShortStr a = "untouched", b = "untouched";
    EXPECT_EQ(SplitLabel(c.text, a, b), c.first != nullptr);
    EXPECT_EQ(a.str(), c.first ? c.first : "untouched");
    EXPECT_EQ(b.str(), c.second ? c.second : "untouched");
  }
}

TEST_F(LabelsTest, TheLabelWriterHalosSplitsAlignsAndLeavesOutCollidingParts) {
  const platform::ColorRef red = renderState().BasicColors[1];
  {
    FixedDc dc;
    // The halo is the same text written at the eight neighbouring points. The text itself must
    // come last, or the white copies would cover it.
    WriteLabel(dc, "OAK", 100, red, 2, 50);
    const auto out = linesWith(dc, "TextOut");
    ASSERT_EQ(out.size(), 9u) << "eight white neighbours, then the text";
    EXPECT_EQ(out[0], "TextOut 101,51 \"OAK\"");
    EXPECT_EQ(out[7], "TextOut 101,49 \"OAK\"");
    EXPECT_EQ(out[8], "TextOut 100,50 \"OAK\"");
  }
  {
    FixedDc dc;
    // Style 17 is 16 + 1, so it gives way to placed labels like style 1. The style 2 label just
    // written at the same point doesn't block it.
    WriteLabel(dc, "OAK", 100, red, 17, 50);
    EXPECT_EQ(linesWith(dc, "TextOut"), (std::vector<std::string>{"TextOut 100,50 \"OAK\""}))
        << "bit 4: white, no halo";
    EXPECT_FALSE(linesWith(dc, "SetTextColor " + platform::RecordingDc::format(renderState().BasicColors[15])).empty());
  }
  // Without halos each piece of text is written once, so the checks below can list the exact
  // output.
  mapSettings().Shadows = false;
  labelState().placed.clear();
  {
    FixedDc dc;
    // The leading '^' and '\"' choose the alignment and are taken off before the text is written.
    WriteLabel(dc, "^MEXICO", 100, red, 1, 50);
    WriteLabel(dc, "\"PACIFIC", 300, red, 1, 50);
    EXPECT_EQ(texts(dc), (std::vector<std::string>{"MEXICO", "PACIFIC"}));
    EXPECT_FALSE(linesWith(dc, "SetTextAlign centre|top").empty());
    EXPECT_FALSE(linesWith(dc, "SetTextAlign right|top").empty());
  }
  {
    FixedDc dc;
    // Both characters break the line but with different steps: 50 + 14 = 64 after the backslash,
    // 50 + 10 = 60 after the carriage return.
    WriteLabel(dc, "NEW\\YORK", 100, red, 2, 50);
    WriteLabel(dc, "TWIN\rLAKES", 300, red, 2, 50);
    EXPECT_EQ(linesWith(dc, "TextOut"),
              (std::vector<std::string>{"TextOut 100,50 \"NEW\"", "TextOut 100,64 \"YORK\"", "TextOut 300,50 \"TWIN\"",
                                        "TextOut 300,60 \"LAKES\""}))
        << "a '\\' moves 1.5 x IMAX (13.5, to even 14), a carriage return one label height";
  }
  {
    FixedDc dc;
    // Styles 1 and 17 depend on what is already placed, so the list must be empty before the first
    // of these labels.
    labelState().placed.clear();
    WriteLabel(dc, "CAPE COD", 100, red, 1, 50);
    // Eight characters of 6 pixels make CAPE COD 48 wide and 10 high, so a label 4 to the right
    // and 2 lower overlaps it. Style 2 is written all the same.
    WriteLabel(dc, "CAPE ANN", 104, red, 1, 52);
    WriteLabel(dc, "CAPE ANN", 104, red, 17, 52);
    WriteLabel(dc, "CAPE MAY", 104, red, 2, 52);
    EXPECT_EQ(texts(dc), (std::vector<std::string>{"CAPE COD", "CAPE MAY"})) << "styles 1 and 17 give way";
  }
  {
    FixedDc dc;
    WriteLabel(dc, ShortStr(std::string(200, 'W')), 100, red, 2, 50);
    EXPECT_EQ(texts(dc), (std::vector<std::string>{std::string(80, 'W')}));
  }
}

// The coarser the scale, the more people a place needs: 12000 is too few at 60 miles per inch but
// enough at 30. The mark put in front then tells the size. A population of -5 passes even at 1000
// miles per inch, and a text that brings its own '*' keeps it.
TEST_F(LabelsTest, ThePlaceNameRuleLeavesOutSmallPlacesAtCoarseScalesAndMarksTheirSize) {
  const struct {
    double miles;
    int32_t population;
    const char* text;
    const char* label;  // nullptr: left out
  } cases[] = {
      {150, 30000, "NAME", "!NAME"}, {150, 20000, "NAME", nullptr}, {60, 20000, "NAME", "!NAME"},
      {60, 12000, "NAME", nullptr},  {30, 12000, "NAME", "!NAME"},  {30, 9000, "NAME", nullptr},
      {10, 9000, "NAME", "&NAME"},   {10, 400, "NAME", nullptr},    {10, 0, "NAME", nullptr},
      {1, 400, "NAME", ".NAME"},     {1, 0, "NAME", " NAME"},       {1, 99999, "NAME", "~NAME"},
      {1, 299999, "NAME", "%NAME"},  {1, 300000, "NAME", "+NAME"},  {1000, -5, "NAME", "@NAME"},
      {1000, -5, "*NAME", "*NAME"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.miles) + " mi/in, " + std::to_string(c.population));
    largeView(c.miles);
    ShortStr label = "untouched";
    EXPECT_EQ(PlaceNameText(c.text, c.population, label), c.label != nullptr);
    // The label is compared only when the place is kept; its content after a refusal is left open.
    if (c.label) EXPECT_EQ(label.str(), c.label);
  }
}

TEST_F(LabelsTest, TheQueueDropsThe301stLabelAndASecondLabelOfTheSameFirstTwelveCharacters) {
  largeView();
  FixedDc dc({4000, 4000});
  LabelState& L = labelState();
  // Nineteen labels to a row, 200 pixels apart, and each only 9 * 6 = 54 wide, so none is lost for
  // want of room and only the limit can drop one.
  for (int i = 0; i < 301; ++i)
    QueuePlaceLabel(dc, ShortStr("PLACE" + std::to_string(1000 + i)), 100 + (i % 19) * 200, 50 + (i / 19) * 200);
  ASSERT_EQ(int(L.places.size()), LabelState::kPlaceLabelsMax);
  // The label offered last is the one refused; the queue doesn't push out an earlier one. The
  // capitals of the map data have become mixed case by then.
  for (const PlaceLabelEntry& e : L.places) ASSERT_NE(e.text.str(), "Place1300");
  EXPECT_TRUE(std::is_sorted(L.places.begin(), L.places.end(),
                             [](const PlaceLabelEntry& a, const PlaceLabelEntry& b) { return a.ly < b.ly; }));

  L.clearLists();
  // The three anchors are far apart, so the later two are refused for their name and not for their
  // place. The '&' in front of the third doesn't make it a new name.
  QueuePlaceLabel(dc, "NORTHGATE GENERAL HOSPITAL", 500, 500);
  QueuePlaceLabel(dc, "NORTHGATE GENERAL STORE", 2500, 2500);
  QueuePlaceLabel(dc, "&NORTHGATE GENERAL STORE", 3000, 3000);
  ASSERT_EQ(L.places.size(), 1u);
  // The queue stores the split name as one text with a carriage return between its lines.
  EXPECT_EQ(L.places[0].text.str(), "Northgate\rGeneral Hospital");
}

TEST_F(LabelsTest, AQueuedLabelTakesTheFirstFreePlaceAroundItsAnchor) {
  largeView();
  // With no extra spacing the obstacles below block exactly the pixels they cover.
  mapSettings().LabelSpacing = 0;
  FixedDc dc({4000, 4000});
  LabelState& L = labelState();
  // Anchor (1000, 1000); "Ash" and "Bay" are 18 x 10 and "0" is 6 wide: to the right at x + 6,
  // to the left at x - 18 - 6, with the tops y - 5, y - 2 and y + 2 in turn.
  const struct {
    const char* text;
    Rect obstacle;  // empty: none
    int lx, ly;     // -1: dropped
    const char* why;
  } cases[] = {
      {"&ASH", {}, 1006, 995, "the first place on the right"},
      {"&ASH", {1000, 995, 1030, 997}, 1006, 998, "the second top on the right"},
      {"&ASH", {1000, 990, 1040, 1008}, 976, 995, "the right side taken: the left"},
      {"&BAY", {}, 976, 995, "an even first letter ('B') only goes left"},
      {"?TEXAS", {}, 1000, 1000, "a state name centred over its anchor"},
      {"&ASH", {960, 990, 1040, 1010}, -1, -1, "nowhere free"},
  };
  // The second obstacle ends at 997, so a top of 995 hits it and 998 is free. The third reaches
  // down to 1008 and blocks all three tops on the right, which leaves 1000 - 18 - 6 = 976 on the
  // left. The last one covers both sides.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    L.clearLists();
    if (!c.obstacle.isEmpty()) RecordPlaced(c.obstacle);
    QueuePlaceLabel(dc, c.text, 1000, 1000);
    if (c.lx < 0) {
      EXPECT_TRUE(L.places.empty());
      continue;
    }
    ASSERT_EQ(L.places.size(), 1u);
    EXPECT_EQ(L.places[0].lx, c.lx);
    EXPECT_EQ(L.places[0].ly, c.ly);
    // In the first case the label starts at 1006, beyond this square, and there is no obstacle, so
    // the hit can only come from a rectangle recorded for the anchor.
    EXPECT_TRUE(LabelCollides({995, 995, 1005, 1005}, 0, 0)) << "the anchor's square is taken";
  }
}

// The kind is the mark's place in a fixed row, from '*' for 0 to the blank for 13. Without a mark
// the last word decides, after a blank or a line break alike, and 7 is the answer for the rest.
// \"Village\" standing alone is a name, not a kind, and stays whole.
TEST_F(LabelsTest, APlaceLabelsKindComesFromItsFirstCharacterOrItsLastWord) {
  const struct {
    const char* text;
    int kind;
    const char* rest;
  } cases[] = {
      {"*A", 0, "A"},
      {"+A", 1, "A"},
      {"&A", 2, "A"},
      {"$A", 3, "A"},
      {"%A", 4, "A"},
      {"@A", 5, "A"},
      {"#A", 6, "A"},
      {"!A", 7, "A"},
      {"~A", 8, "A"},
      {"?A", 9, "A"},
      {"<A", 10, "A"},
      {">A", 11, "A"},
      {".A", 12, "A"},
      {" A", 13, "A"},
      {"Oak City", 1, "Oak"},
      {"Oak Cdp", 1, "Oak"},
      {"Twin Lakes Village", 2, "Twin Lakes"},
      {"Oak Township", 3, "Oak"},
      {"Twin Lakes", 7, "Twin Lakes"},
      {"Twin Lakes\rVillage", 2, "Twin Lakes"},
      {"Village", 7, "Village"},
      {"", 7, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A copy is needed because PlaceLabelKind takes the mark or the last word off its argument.
    ShortStr t = c.text;
    EXPECT_EQ(PlaceLabelKind(t), c.kind);
    EXPECT_EQ(t.str(), c.rest);
  }
}

TEST_F(LabelsTest, TwinLakesVillageGetsAVillageMarkerWithoutItsLastWord) {
  largeView();
  mapSettings().Shadows = false;
  // A ColorRef holds red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
  const std::string red = platform::RecordingDc::format(platform::ColorRef(0x0000FF));
  const std::string blue = platform::RecordingDc::format(platform::ColorRef(0xFF0000));
  {
    FixedDc dc;
    // Filled in by hand to test the drawing without the queue: the label stands 6 to the right of
    // the anchor and 5 above it, the queue's first choice.
    PlaceLabelEntry e;
    e.text = "Twin Lakes Village";
    e.ax = e.ay = 100;
    e.lx = 106;
    e.ly = 95;
    DrawPlaceLabel(dc, e);
    EXPECT_EQ(texts(dc), (std::vector<std::string>{"Twin Lakes"}));
    EXPECT_FALSE(linesWith(dc, "SelectBrush brush(solid " + red + ")").empty());
    EXPECT_EQ(linesWith(dc, "Polygon"), (std::vector<std::string>{"Polygon 5: 98,100 100,98 102,100 100,102 98,100"}))
        << "kind 2: a red diamond of half size 2";
  }
  {
    FixedDc dc;
    PlaceLabelEntry e;
    e.text = "Twin Lakes";
    e.ax = e.ay = 100;
    e.lx = 106;
    e.ly = 95;
    DrawPlaceLabel(dc, e);
    EXPECT_EQ(texts(dc), (std::vector<std::string>{"Twin Lakes"}));
    EXPECT_EQ(linesWith(dc, "Ellipse"), (std::vector<std::string>{"Ellipse 97,97,103,103"})) << "kind 7: a blue dot";
    EXPECT_FALSE(linesWith(dc, "SelectBrush brush(solid " + blue + ")").empty());
  }
  {
    // Queued, the long name is split over two lines; the village word still goes.
    FixedDc dc({4000, 4000});
    // The blanks are at 5 and 11 and the middle is 9, so the break falls before VILLAGE. The kind
    // must then be found behind a carriage return, and with that word gone only one line is left
    // to draw.
    QueuePlaceLabel(dc, "TWIN LAKES VILLAGE", 1000, 1000);
    DrawPlaceLabels(dc);
    EXPECT_EQ(texts(dc), (std::vector<std::string>{"Twin Lakes"}));
    EXPECT_EQ(linesWith(dc, "Polygon").size(), 1u);
    EXPECT_TRUE(labelState().places.empty());
  }
}

TEST_F(LabelsTest, CodeColoursCycleOneToSixAndStayWhileTheirCodesAreSeen) {
  // Turns a colour back into its number from 1 to 6 by searching the fill colours 2 to 7; 0 means
  // that none matched. This works only while those colours differ, which is checked below.
  auto number = [](int32_t code) {
    const platform::ColorRef c = CodeColor(code);
    for (int k = 1; k <= 6; ++k)
      if (FillColor(2 + (k - 1)) == c) return k;
    return 0;
  };
  renderer().codeColors.clear();
  // The fill colours behind the six numbers are distinct.
  for (int k = 1; k <= 6; ++k)
    for (int j = k + 1; j <= 6; ++j) ASSERT_NE(FillColor(1 + k), FillColor(1 + j));
  // One pass clears the marks, asks for the colour of each code in view, which marks it as seen,
  // and then drops the codes left unmarked. The order matters: without the clearing, old marks
  // would keep codes that are no longer in view.
  ClearCodeColorMarks();
  // Deliberately not in ascending order, so numbers given by value instead of by first appearance
  // would show.
  const int32_t codes[7] = {5000, 1000, 3000, 2000, 6000, 4000, 7000};
  int first[7];
  for (int i = 0; i < 7; ++i) first[i] = number(codes[i]);
  EXPECT_EQ(std::vector<int>(first, first + 7), (std::vector<int>{1, 2, 3, 4, 5, 6, 1}))
      << "in order of first appearance; the seventh new code gets colour 1 again";
  DropUnseenCodeColors();
  // A pan: only 3000 and 7000 stay in view; they keep their colours, the others are dropped.
  ClearCodeColorMarks();
  EXPECT_EQ(number(3000), 3);
  EXPECT_EQ(number(7000), 1);
  DropUnseenCodeColors();
  EXPECT_EQ(renderer().codeColors.size(), 2u);
  ClearCodeColorMarks();
  EXPECT_EQ(number(3000), 3);
  // Two codes are left, so the new one gets 2 % 6 + 1 = 3, the number that 3000 holds too.
  EXPECT_EQ(number(8000), 3) << "a new code takes (count mod 6) + 1";
}

TEST_F(LabelsTest, TextsFromMapDataAreCutAtTheirLimitsNeverOverrun) {
  largeView();
  mapSettings().Shadows = false;
  FixedDc dc({4000, 4000});
  LabelState& L = labelState();
  std::string codes;
  for (int c = 0; c < 32; ++c) codes += char(c);
  // The control characters begin after 120 letters, past the cut at 80, so the limit itself is
  // tested on plain letters.
  const ShortStr huge = ShortStr(std::string(120, 'Q') + codes + std::string(103, 'Z'));  // 255 characters

  QueuePlaceLabel(dc, "", 100, 100);
  EXPECT_TRUE(L.places.empty());
  QueuePlaceLabel(dc, huge, 200, 200);
  ASSERT_EQ(L.places.size(), 1u);
  EXPECT_LE(L.places[0].text.size(), 81) << "80 characters and a line break";
  DrawPlaceLabels(dc);
  for (const std::string& t : texts(dc)) EXPECT_LE(t.size(), 80u);

  AddStreetLabel(huge, 500, 500, 13, -2, 10, 0);
  AddStreetLabel("", 500, 900, 13, -2, 10, 0);
  // A name code is one character that grows to four when written out, so 80 of them would make
  // 320. The limit must therefore hold for the expanded text as well as for the stored one.
  AddStreetLabel(ShortStr(std::string(80, char(10))), 900, 900, 13, -2, 0, 10);  // 80 name codes of "PKWY"
  ASSERT_EQ(L.streets.size(), 3u);
  for (const auto& e : L.streets) EXPECT_LE(e.text.size(), 80);
  // The place labels went into the same log and would otherwise be counted as street names.
  dc.clear();
  DrawStreetNames(dc);
  const auto drawn = texts(dc);
  ASSERT_EQ(drawn.size(), 2u) << "the empty name draws nothing";
  for (const std::string& t : drawn) EXPECT_LE(t.size(), 80u);
  // This name was added last but is drawn first, because 'P' sorts before 'Q'.
  EXPECT_EQ(drawn[0].substr(0, 8), "PKWYPKWY") << "in text order";

  AddLandmarkLabel(huge, 1500, 1500);
  AddLandmarkLabel("", 1700, 1500);
  dc.clear();
  DrawLandmarks(dc);
  ASSERT_EQ(texts(dc).size(), 1u);
  // Landmark texts have a shorter limit of 50. The first 'Q' is kept because its code, 81, is
  // above the icon numbers.
  EXPECT_EQ(texts(dc)[0], std::string(50, 'Q'));
}
