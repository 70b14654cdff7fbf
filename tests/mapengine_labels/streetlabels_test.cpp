// Street names along their streets: one label per name from the heaviest segment, no crossing
// baselines, upright turned text, the offsets across the line, suffix hiding and the colours.
#include <gtest/gtest.h>

#include <numbers>

#include "labelsfixture.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/labels/labelstate.h"
#include "mapcontrol/engine/labels/streetlabels.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/render/rendererstate.h"

using namespace mapengine;
using labelstest::FixedDc;
using labelstest::linesWith;
using labelstest::texts;

TEST_F(LabelsTest, AHeavierSegmentTakesOverItsNamesLabelAndACrossingLabelIsRefused) {
  auto& list = labelState().streets;
  AddStreetLabel("MAIN ST", 100, 100, 13, -2, 20, 0);
  AddStreetLabel("MAIN ST", 140, 100, 13, -2, 60, 8);  // weight 60 + 8 div 4 = 62
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].x, 140);
  EXPECT_EQ(list[0].weight, 62);
  AddStreetLabel("MAIN ST", 300, 100, 13, -2, 40, 40);  // weight 50: lighter
  EXPECT_EQ(list[0].x, 140);
  // "OAK AVE" upright through (140, 100) would cross MAIN ST's baseline.
  AddStreetLabel("OAK AVE", 140, 100, 13, -2, 0, 50);
  EXPECT_EQ(list.size(), 1u);
  // Beside it, clear of MAIN ST's baseline (half length 4 x 7 + 4 = 32): kept.
  AddStreetLabel("OAK AVE", 300, 100, 13, -2, 0, 50);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].text.str(), "MAIN ST");
  EXPECT_EQ(list[1].text.str(), "OAK AVE");
  // MAIN ST's baseline at 352 degrees through (140 + 4 x 0.139, 100 - 4 x 0.990), 32 each way.
  EXPECT_EQ(list[0].baseline, (std::array<int32_t, 4>{109, 92, 172, 100}));
}

TEST_F(LabelsTest, LabelsTurnAlongTheirSegmentsAndStayUpright) {
  const struct {
    int dx, dy, angle;
  } cases[] = {{10, 0, 0},      {0, -10, 90},  {-10, 0, 0},   {0, 10, 270}, {10, -10, 45},
               {-10, -10, 315}, {10, 10, 315}, {-10, 10, 45}, {0, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(UprightAngle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
}

TEST_F(LabelsTest, AnOfferSitsAcrossItsLineByTheLineStyleAndNeedsItsMidpointInTheArea) {
  RendererState& r = renderer();
  r.StreetNameBaseline = 8;
  r.curClass = 13;
  const struct { int code, offset; } cases[] = {{0, -2}, {3, -2}, {4, -4}, {5, -5}, {6, 4}, {14, 4}, {15, -8}};
  for (const auto& c : cases) {
    labelState().streets.clear();
    r.lineStyleCode = int16_t(c.code);
    OfferStreetName("ELM ST/US 50", 10, 20, 50, 20);
    ASSERT_EQ(labelState().streets.size(), 1u) << c.code;
    const StreetLabelEntry& e = labelState().streets[0];
    EXPECT_EQ(e.offset, c.offset) << c.code;
    EXPECT_EQ(e.text.str(), "ELM ST") << "cut before the '/'";
    EXPECT_EQ(e.x, 30);
    EXPECT_EQ(e.y, 20);
  }
  labelState().streets.clear();
  OfferStreetName("ELM ST", 150, 20, 260, 20);  // midpoint 205 beyond the 200-pixel area
  OfferStreetName("ELM ST", 10, -20, 10, -2);
  EXPECT_TRUE(labelState().streets.empty());
}

TEST_F(LabelsTest, StreetNamesAreWrittenTurnedInTheirClassColourWithSuffixesHiddenOnRequest) {
  RendererState& r = renderer();
  RenderState& rs = renderState();
  r.StreetNameBaseline = 8;
  r.StreetNameTextSize = 9;
  rs.options.TextSizeStep = 5;
  AddStreetLabel(ShortStr("ELM" + std::string(1, char(1))), 50, 50, 13, -2, 20, 0);  // name code 1 "ST"
  AddStreetLabel(ShortStr("I-" + std::string(1, char(15))), 100, 120, 9, -2, 0, -20);
  AddStreetLabel("CANAL/DITCH", 150, 80, 23, 5, -20, -20);
  rs.options.HideSuffixes = true;
  FixedDc dc;
  DrawStreetNames(dc);
  EXPECT_TRUE(labelState().streets.empty());
  EXPECT_EQ(texts(dc), (std::vector<std::string>{"CANAL", "DITCH", "ELM", "I-I-"}))
      << "name code 1 hidden as a suffix, 15 kept";
  const auto fonts = linesWith(dc, "SelectFont font(-9 0 esc");
  ASSERT_EQ(fonts.size(), 3u);
  EXPECT_NE(fonts[0].find("esc 3150 orient 3150"), std::string::npos)
      << "up and left (135) turned upright: " << fonts[0];
  EXPECT_NE(fonts[1].find("esc 1 orient 1"), std::string::npos) << "0 degrees is written as 1";
  EXPECT_NE(fonts[2].find("esc 900 orient 900"), std::string::npos);
  const auto out = linesWith(dc, "TextOut");
  ASSERT_EQ(out.size(), 4u);
  // CANAL at 315 degrees, 5 pixels across: (150 + round(5 sin 315), 80 + round(5 cos 315)); the
  // part after the '/' one baseline offset (8) further across.
  EXPECT_EQ(out[0], "TextOut 146,84 \"CANAL\"");
  EXPECT_EQ(out[1], "TextOut 140,90 \"DITCH\"");
  EXPECT_EQ(out[2], "TextOut 50,48 \"ELM\"");
  EXPECT_EQ(out[3], "TextOut 98,120 \"I-I-\"");
  const auto colours = linesWith(dc, "SetTextColor");
  EXPECT_NE(colours[0].find(platform::RecordingDc::format(rs.BasicColors[1])), std::string::npos) << "class 23";
  EXPECT_NE(colours[1].find(platform::RecordingDc::format(rs.BasicColors[0])), std::string::npos) << "class 13";
  EXPECT_NE(colours[2].find(platform::RecordingDc::format(rs.BasicColors[4])), std::string::npos) << "class 9";
}

TEST_F(LabelsTest, OnATurnedMapLabelsFollowTheirStreetsOnlyWhenTheyTurnWithTheMap) {
  // Turned by 30 degrees the map turns clockwise on the screen: an east-west street runs at 330
  // degrees. Labels that turn with the map follow it; the others keep the unturned map's angle.
  RenderState& rs = renderState();
  rs.options.RotationAngle = 30 * std::numbers::pi / 180;
  rendertest::setView(-1000, 1000, 1.0, 200, 150);
  int32_t x1, y1, x2, y2;
  WorldToScreen(-950, 1075, x1, y1);
  WorldToScreen(-850, 1075, x2, y2);
  for (const bool turn : {true, false}) {
    rs.options.RotateLabels = turn;
    AddStreetLabel("MAIN ST", (x1 + x2) / 2, (y1 + y2) / 2, 13, -2, x2 - x1, y2 - y1);
    FixedDc dc;
    DrawStreetNames(dc);
    const auto fonts = linesWith(dc, "SelectFont font(");
    ASSERT_FALSE(fonts.empty());
    EXPECT_NE(fonts[0].find(turn ? "esc 3300 " : "esc 1 "), std::string::npos) << turn << ": " << fonts[0];
  }
}
