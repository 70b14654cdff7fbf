// The class rules of a pass on both sides of every threshold, by file kind; the layer order; the
// colour routines.
#include <gtest/gtest.h>

#include <cmath>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/render/classstyles.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/viewload.h"
#include "renderfixture.h"

using namespace mapengine;

namespace {

constexpr MapUnit kSouthY = 600000;  // 38.4 degrees
constexpr MapUnit kNorthY = 875000;  // 56 degrees: the view's top is north of 849059

class ClassRules : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    InstallZoomWindows();
    mapFiles().StreetDetailScale = ScaleForMiles(2);
  }
  static void setupAt(double miles, int kind, MapUnit cy = kSouthY) {
    rendertest::setViewMiles(-1900000, cy, miles);
    ComputeZoomThresholds();
    renderer().fileKind = kind;
    SetupClassStyles();
  }
  static bool on(int c) { return renderer().ClassOn[size_t(c)] != 0; }
  static const ClassStyle& st(int c) { return featureClasses().ClassStyles[size_t(c)]; }
};

const char* kindName(int k) {
  switch (k) {
    case FkStreet: return "street";
    case FkLayer: return "layer";
    case FkHighwayNet: return "highway network";
    default: return "point";
  }
}

}  // namespace

// Each row: at `miles` per inch, in a file of `kind`, class `cls` is drawn or not. The pairs sit
// just either side of a threshold (the defaults: T0..T11 4 miles but T4 8 and T9 2, T12 10, L1
// 0.75, L2 0.5 miles per inch).
TEST_F(ClassRules, VisibilityOnBothSidesOfEachThreshold) {
  struct Row {
    double miles;
    int kind;
    int cls;
    bool drawn;
  };
  const Row rows[] = {
      // rule 10
      {4.01, FkStreet, 11, false}, {3.99, FkStreet, 11, true}, {4.01, FkStreet, 12, false}, {3.99, FkStreet, 12, true},
      {4.01, FkStreet, 23, false}, {3.99, FkStreet, 23, true}, {2.01, FkStreet, 24, false}, {1.99, FkStreet, 24, true},
      {4.01, FkStreet, 17, false}, {3.99, FkStreet, 17, true}, {4.01, FkStreet, 18, false}, {3.99, FkStreet, 18, true},
      {4.01, FkStreet, 13, false}, {3.99, FkStreet, 13, true}, {4.01, FkStreet, 14, false}, {3.99, FkStreet, 14, true},
      {4.01, FkStreet, 15, false}, {3.99, FkStreet, 15, true}, {4.01, FkStreet, 19, false}, {3.99, FkStreet, 19, true},
      // rules 11 and 12: T12 x 0.0625 is 160 miles, class 33 from 200, interstates coarser than T0
      {161, FkStreet, 4, false}, {159, FkStreet, 4, true}, {201, FkStreet, 33, false}, {199, FkStreet, 33, true},
      {3.99, FkStreet, 28, false}, {4.01, FkStreet, 28, true}, {1, FkStreet, 30, false},
      // rule 14 and the copy of 23 into 26
      {4.01, FkStreet, 7, false}, {3.99, FkStreet, 7, true}, {8.01, FkStreet, 9, false}, {7.99, FkStreet, 9, true},
      {8.01, FkStreet, 10, false}, {7.99, FkStreet, 10, true}, {4.01, FkStreet, 26, false}, {3.99, FkStreet, 26, true},
      // rule 24, rule 21, class 0 is never drawn
      {251, FkStreet, 16, false}, {249, FkStreet, 16, true}, {1000, FkStreet, 6, true}, {1, FkStreet, 0, false},
      {1, FkStreet, 36, true},
      // layer files draw every class (but class 0)
      {100, FkLayer, 11, true}, {100, FkLayer, 24, true}, {100, FkLayer, 0, false},
      // point files at 40 (finer than the first limits of M95, M93, M94: 48 miles) and 60 miles
      {40, FkPoint, 1, false}, {40, FkPoint, 2, false}, {40, FkPoint, 23, false}, {40, FkPoint, 25, false},
      {60, FkPoint, 1, true}, {60, FkPoint, 2, true}, {60, FkPoint, 23, true}, {60, FkPoint, 3, true},
      // point files: interstates and highways between 500 and 25 miles, and not from G99's 25 miles
      {40, FkPoint, 28, true}, {40, FkPoint, 9, true}, {40, FkPoint, 12, true}, {600, FkPoint, 28, false},
      {20, FkPoint, 28, false}, {20, FkPoint, 10, false}, {20, FkPoint, 33, false},
      // highway network: G99 starts at 25 miles
      {30, FkHighwayNet, 9, false}, {30, FkHighwayNet, 11, false}, {20, FkHighwayNet, 9, true},
      {20, FkHighwayNet, 10, true}, {20, FkHighwayNet, 11, false}, {10, FkHighwayNet, 11, true},
      {10, FkHighwayNet, 12, true}, {10, FkHighwayNet, 13, false}, {10, FkHighwayNet, 14, false},
  };
  for (const Row& r : rows) {
    setupAt(r.miles, r.kind);
    EXPECT_EQ(on(r.cls), r.drawn) << "class " << r.cls << " at " << r.miles << " mi/in in a " << kindName(r.kind)
                                  << " file";
  }
  // North of 54.34 degrees the highway network's county and state roads join in at 20 miles.
  setupAt(20, FkHighwayNet, kNorthY);
  EXPECT_TRUE(on(11));
  EXPECT_TRUE(on(12));
  // Without the highway layer switch the network file draws every class.
  mapFiles().layers.highways = false;
  setupAt(30, FkHighwayNet);
  EXPECT_TRUE(on(9) && on(11) && on(13));
  // Without the county switch a point file's class 2 shows at 25 miles per inch and coarser.
  mapFiles().layers.highways = true;
  mapFiles().layers.counties = false;
  setupAt(25, FkPoint);
  EXPECT_TRUE(on(2));
  setupAt(24.9, FkPoint);
  EXPECT_FALSE(on(2));
}

TEST_F(ClassRules, LineKindsAndStylesByScale) {
  struct Row {
    double miles;
    int cls;
    int kind;
    int style;  // -1: not checked
  };
  const Row rows[] = {
      {161, 28, 1, 0x0C}, {159, 28, 3, 0x0C},                     // rule 11
      {4.99, 10, 20, 0x040E}, {4.99, 11, 2, -1}, {4.99, 12, 2, -1},  // rule 7: finer than 5
      {5, 10, 19, -1}, {5, 11, 1, -1}, {25, 10, 19, -1}, {25.1, 10, 1, -1},
      {1, 9, 20, 0x0C}, {1, 31, 20, 0x0C}, {4.99, 32, 20, 0x040E}, {1, 17, 15, -1}, {1, 26, 0, -1},
      // rule 13: no wide styles at 0.21, the second set finer than 0.2 and at 0.1, the first finer than 0.1
      {0.21, 9, 20, 0x0C}, {0.21, 13, 0, 4},
      {0.19, 9, 30, 0x4F}, {0.19, 10, 30, 0x1E}, {0.19, 11, 30, 0x2F}, {0.19, 12, 30, 0x2F}, {0.19, 13, 20, 0x1F},
      {0.19, 14, 20, 0x1F}, {0.1, 9, 30, 0x4F}, {0.1, 14, 20, 0x1F},
      {0.099, 9, 30, 0x1C}, {0.099, 10, 30, 0x1E}, {0.099, 11, 30, 0x4F}, {0.099, 13, 28, 0x4F}, {0.099, 14, 28, 0x4F},
  };
  for (const Row& r : rows) {
    setupAt(r.miles, FkStreet);
    SCOPED_TRACE(testing::Message() << "class " << r.cls << " at " << r.miles << " mi/in");
    EXPECT_EQ(st(r.cls).Kind, r.kind);
    if (r.style >= 0) EXPECT_EQ(st(r.cls).Style, r.style);
  }
  setupAt(0.21, FkStreet);
  EXPECT_FALSE(renderer().StreetsWide);
  EXPECT_EQ(st(9).CasingOn, 1);  // Kind 20 has bit 4: the second colour while streets are narrow
  EXPECT_EQ(st(9).SolidPen, 1);
  EXPECT_EQ(st(11).SolidPen, 0);
  setupAt(0.19, FkStreet);
  EXPECT_TRUE(renderer().StreetsWide);
  EXPECT_EQ(st(9).CasingOn, 0);
  // Class 2 never takes the solid pen; 34 and 35 are whole copies of 11 and 12 (as rule 7 leaves
  // them: the wide styles of rule 13 come later).
  featureClasses().ClassStyles[2].Kind = 20;
  SetupClassStyles();
  EXPECT_EQ(st(2).SolidPen, 0);
  EXPECT_EQ(st(34).Kind, 2);
  setupAt(1, FkStreet);
  EXPECT_EQ(st(34).Kind, st(11).Kind);
  EXPECT_EQ(st(35).Style, st(12).Style);
  // Point files: 11 and 12 take the solid pen, class 9 becomes class 28, 10 a thin line of colour 4.
  setupAt(40, FkPoint);
  EXPECT_EQ(st(11).SolidPen, 1);
  EXPECT_EQ(st(12).SolidPen, 1);
  EXPECT_EQ(st(9).Kind, st(28).Kind);
  EXPECT_EQ(st(9).Style, st(28).Style);
  EXPECT_EQ(st(10).Kind, 1);
  EXPECT_EQ(st(10).Style, 4);
  EXPECT_TRUE(renderer().PointState50);
  setupAt(60, FkPoint);
  EXPECT_FALSE(renderer().PointState50);
  setupAt(40, FkStreet);
  EXPECT_FALSE(renderer().PointState50);
}

TEST_F(ClassRules, NameFlagsFollowTheLabelDistances) {
  struct Row {
    double miles;
    bool mid, close, wide;
  };
  // L1 = 0.75, L2 = 0.5 miles per inch; NamesWide is finer than 1.5 x L2, i.e. 1/3 mile per inch.
  const Row rows[] = {{0.76, false, false, false}, {0.74, true, false, false}, {0.51, true, false, false},
                      {0.49, true, true, false},   {0.34, true, true, false},  {0.33, true, true, true}};
  for (const Row& r : rows) {
    setupAt(r.miles, FkStreet);
    EXPECT_EQ(renderer().NamesMid, r.mid) << r.miles;
    EXPECT_EQ(renderer().NamesClose, r.close) << r.miles;
    EXPECT_EQ(renderer().NamesWide, r.wide) << r.miles;
  }
  // The distances come from the settings (SMJ, control options 128 and 129).
  mapSettings().LabelDistance2 = 2;
  setupAt(1.9, FkStreet);
  EXPECT_TRUE(renderer().NamesClose);
}

TEST_F(ClassRules, FillsAndBlackAndWhitePrinting) {
  const auto& palette = mapSettings().Palette;
  setupAt(1, FkStreet);
  EXPECT_EQ(st(19).FillColor, palette[0]);
  EXPECT_EQ(st(23).FillColor, palette[1]);
  EXPECT_EQ(st(36).FillColor, palette[1]);
  EXPECT_EQ(st(7).FillColor, 0x8C8C8Cu);
  EXPECT_EQ(st(24).FillColor, 0x7F3F7Fu);
  EXPECT_EQ(st(20).FillColor, 0x007F7Fu);
  EXPECT_EQ(st(29).FillColor, 0x80FFFFu);
  EXPECT_EQ(st(14).FillColor, 0u);

  // BWON alone changes nothing of the styles; printing with it turns them black or white.
  mapSettings().BlackWhite = true;
  setupAt(1, FkStreet);
  EXPECT_FALSE(renderer().MonoPrint);
  EXPECT_EQ(st(9).Style, 0x0C);
  renderState().options.Printing = true;
  setupAt(1, FkStreet);
  EXPECT_TRUE(renderer().MonoPrint);
  EXPECT_EQ(st(9).Style, 15);   // colour 12 is above 8: white
  EXPECT_EQ(st(10).Style, 15);  // $040E: the high byte goes, colour 14 is white
  EXPECT_EQ(st(14).Style, 0);   // colour 4: black
  EXPECT_EQ(st(28).Style, 0);
  EXPECT_EQ(st(19).FillColor, 0xF7F7F7u);
  EXPECT_EQ(st(7).FillColor, 0xFCFCFCu);
  EXPECT_EQ(st(23).FillColor, 0x7F7F7Fu);
  EXPECT_EQ(st(24).FillColor, 0x7F7F7Fu);
  EXPECT_EQ(st(29).FillColor, 0xFEFEFEu);
  EXPECT_EQ(st(20).FillColor, 0u);

  // An underlay shown under the map hides places and parks.
  renderState().options.Printing = false;
  renderer().settings.UnderlayLoaded = true;
  mapSettings().Underlay = true;
  setupAt(1, FkStreet);
  EXPECT_FALSE(on(7));
  EXPECT_FALSE(on(19));
}

TEST_F(ClassRules, LayerSwitchesAndAllClasses) {
  engine().LayerOn[14] = false;
  setupAt(1, FkLayer);
  EXPECT_FALSE(on(14));
  int32_t code = 78;  // A41, a street
  EXPECT_FALSE(ClassVisible(code));
  EXPECT_EQ(code, 14);
  renderer().settings.AllClasses = true;
  code = 78;
  EXPECT_TRUE(ClassVisible(code));
  renderer().settings.AllClasses = false;
  renderer().ZFile = true;
  code = 78;
  EXPECT_TRUE(ClassVisible(code));
  // Codes past the census table draw as class 0.
  code = 250;
  renderer().ZFile = false;
  EXPECT_FALSE(ClassVisible(code));
  EXPECT_EQ(code, 0);
}

// The drawing order: position 1 stays first whatever its priority; the others are exchanged pair
// by pair, so files of equal priority are ordered only by those exchanges.
TEST_F(RenderTest, LayerPriorityAndDrawingOrder) {
  MapFiles& files = mapFiles();
  struct Row {
    const char* name;
    int priority;
  };
  const Row rows[] = {{"ZBASE", 16}, {"M0A0B96", 100}, {"M0A0B93", 1}, {"Y1234106", 5}, {"G0101", 15},
                      {"P1", 0},     {"U0101", 7},     {"M0A0B95", 14}, {"M0A0B98", 2},  {"M0A0B94", 4},
                      {"M0A0B97", 6}, {"STREETS", 100}, {"Y9999106", 5}, {"LOCKED", 10}};
  for (const Row& r : rows) files.AddMapFile(r.name);
  files.LockMapFile("LOCKED", true);
  for (int i = 1; i <= files.count(); ++i)
    EXPECT_EQ(LayerPriority(files.entry(i)), rows[i - 1].priority) << rows[i - 1].name;
  // A locked file that is also always in view falls back to its name.
  files.SetMapFileAlwaysInView("LOCKED", true);
  EXPECT_EQ(LayerPriority(files.entry(14)), 100);
  files.SetMapFileAlwaysInView("LOCKED", false);

  // Worked by hand through the exchange sort (i from 2, j from i + 1, swap when greater).
  std::vector<std::string> names;
  for (int i : DrawingOrder()) names.push_back(files.entry(i).name.str());
  const std::vector<std::string> want = {"ZBASE",   "P1",      "M0A0B93", "M0A0B98", "M0A0B94",
                                         "Y1234106", "Y9999106", "M0A0B97", "U0101",   "LOCKED",
                                         "M0A0B95", "G0101",   "M0A0B96", "STREETS"};
  EXPECT_EQ(names, want);

  // Equal priorities: [A 5, B 5, C 1] becomes C, B, A (A and B change places through C).
  files.clear();
  for (const char* n : {"BASE", "YA00106", "YB00106", "P9"}) files.AddMapFile(n);
  names.clear();
  for (int i : DrawingOrder()) names.push_back(files.entry(i).name.str());
  EXPECT_EQ(names, (std::vector<std::string>{"BASE", "P9", "YB00106", "YA00106"}));
}

TEST_F(RenderTest, MonoColorTable) {
  struct Row {
    uint32_t rgb;
    int factor;
    uint32_t grey;  // value of each channel
  };
  const Row rows[] = {
      {0xFFFFFF, 128, 255},  // white stays white
      {0x000000, 0, 0},      // black stays black whatever the factor
      {0x0000FF, 128, 153},  // red: 60 x 255 / 100
      {0x00FF00, 128, 63},   // green: 25 x 255 / 100
      {0xFF0000, 128, 38},   // blue: 15 x 255 / 100
      {0x00FF30, 128, 92},   // the airport green (R 0x30, G 0xFF)
      {0x0000FF, 160, 217},  // factor 160 lightens by 64
      {0x0000FF, 0, 1},      // ... and a low factor darkens, but never to black
      {0xFFFFFF, 255, 255},  // clamped at 255
  };
  EXPECT_EQ(MonoColor(platform::ColorRef(0x0000FF), 128).value(), 0x0000FFu);  // BWON off: unchanged
  mapSettings().BlackWhite = true;
  for (const Row& r : rows) {
    const platform::ColorRef g = MonoColor(platform::ColorRef(r.rgb), r.factor);
    EXPECT_EQ(g.value(), r.grey | r.grey << 8 | r.grey << 16) << std::hex << r.rgb << " factor " << std::dec << r.factor;
  }
}

// Colour codes beyond the 114 table entries (a whole Style word) take their low four bits as a
// basic colour; state colours that refer to the palette give the palette colour.
TEST_F(RenderTest, ColourCodesAndStateFills) {
  const RenderState& rs = renderState();
  EXPECT_EQ(CodeToColor(12), rs.BasicColors[12]);
  EXPECT_EQ(CodeToColor(16).value(), mapSettings().Palette[0]);
  EXPECT_EQ(CodeToColor(0x040E), rs.BasicColors[14]);
  EXPECT_EQ(CodeToColor(114), rs.BasicColors[114 & 15]);
  EXPECT_EQ(CodeToColor(0xFFFF), rs.BasicColors[15]);
  // Area code 1 refers to palette number 14 (entry 15); code 71 to number 2 (entry 3).
  EXPECT_EQ(StateFill(1).value(), mapSettings().Palette[15]);
  EXPECT_EQ(StateFill(71).value(), mapSettings().Palette[3]);
  EXPECT_EQ(CodeToColor(42), StateFill(1));
  EXPECT_EQ(StateFill(0).value(), 0xFFFFFFu);
  EXPECT_EQ(StateFill(72).value(), 0xFFFFFFu);
  mapSettings().StateColors[4] = 0x123456;  // a plain colour
  EXPECT_EQ(StateFill(5).value(), 0x123456u);
}

TEST_F(RenderTest, CodeColorsCycleAndLastWhileSeen) {
  const auto& palette = mapSettings().Palette;
  // Colours 1..6 in order of first appearance: fill colours 2..7; the seventh code gets colour 1.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(CodeColor(1000 + i * 7).value(), palette[size_t(2 + i % 6)]) << i;
  EXPECT_EQ(CodeColor(1000).value(), palette[2]);
  // A pass that does not see a code drops it; the codes seen keep their colours.
  ClearCodeColorMarks();
  EXPECT_EQ(CodeColor(1007).value(), palette[3]);
  DropUnseenCodeColors();
  EXPECT_EQ(renderer().codeColors.size(), 1u);
  EXPECT_EQ(CodeColor(1007).value(), palette[3]);
  EXPECT_EQ(CodeColor(5).value(), palette[3]);  // one code held: the new one is number 2
  // With 100 codes held a new code borrows the colour of its sorted neighbour, or number 100.
  renderer().codeColors.clear();
  for (int i = 0; i < 100; ++i) CodeColor(10 * (i + 1));
  EXPECT_EQ(renderer().codeColors.size(), 100u);
  EXPECT_EQ(CodeColor(15), CodeColor(20));
  EXPECT_EQ(CodeColor(5000).value(), palette[size_t(2 + (100 - 1) % 18)]);
  EXPECT_EQ(renderer().codeColors.size(), 100u);
}

TEST_F(RenderTest, PixelsToUnitsAndZeroScales) {
  rendertest::setView(0, 0, 0.5, 200, 150);
  CurView().ScaleY = 0.25;
  EXPECT_EQ(PixelsToUnits(10), 20);  // min(10 / 0.25, 10 / 0.5)
  for (double bad : {0.0, std::nan(""), double(INFINITY)}) {
    CurView().ScaleX = bad;
    EXPECT_EQ(PixelsToUnits(10), 0) << bad;
  }
  CurView().ScaleX = 1e-9;
  CurView().ScaleY = 1e-9;
  EXPECT_EQ(PixelsToUnits(10), 32767);
}

TEST_F(RenderTest, LabelFontsAndTheStreetNameFont) {
  SetupLabelFonts(1);
  const RendererState& r = renderer();
  EXPECT_EQ(r.LabelFonts[LabelFontA].height, -11);
  EXPECT_EQ(r.LabelFonts[LabelFontA].weight, 700);
  EXPECT_EQ(r.LabelFonts[LabelFontB].height, -10);
  EXPECT_EQ(r.LabelFonts[LabelFontC].weight, 400);  // the style string "I" has no "B"
  EXPECT_EQ(r.LabelFonts[LabelFontE].height, -12);
  // Printing: 11 x 0.75 = 8.25 -> 8, 10 x 0.75 = 7.5 -> 8 (halves to even), 9 x 0.75 -> 7, D stays 10.
  renderer().settings.FontStyle = "BI";
  SetupLabelFonts(0.75);
  EXPECT_EQ(r.LabelFonts[LabelFontA].height, -8);
  EXPECT_EQ(r.LabelFonts[LabelFontB].height, -8);
  EXPECT_EQ(r.LabelFonts[LabelFontC].height, -7);
  EXPECT_EQ(r.LabelFonts[LabelFontC].weight, 700);
  EXPECT_EQ(r.LabelFonts[LabelFontD].height, -10);
  EXPECT_EQ(r.LabelFonts[LabelFontE].height, -9);
  EXPECT_EQ(r.LabelHeightB, 8);
  EXPECT_EQ(r.LabelHeightC, 7);
  EXPECT_EQ(r.LabelHeightE, 9);
  // The street-name font follows IMAX whenever the feature classes are set.
  mapSettings().LabelMax = 12;
  InitFeatureClasses();
  EXPECT_EQ(r.StreetNameFont.height, -12);
  EXPECT_EQ(r.StreetNameFont.face, "ARIAL");
}
