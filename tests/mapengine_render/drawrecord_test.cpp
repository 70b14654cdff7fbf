// One record at a time on a recording context: the exact screen points of every record type and
// delta encoding, the polyline limit, the state-name rule, county boundaries, the segment
// direction toggle, the cased-line passes, hit-test mode, and records at the limits of their
// fields. The view maps a map point (x, y) to the screen point (x + 1000, 1150 - y).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/classstyles.h"
#include "mapcontrol/engine/render/drawrecord.h"
#include "mapcontrol/engine/render/hittest.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "renderfixture.h"

using namespace mapengine;
using rendertest::calls;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;

namespace {

constexpr uint8_t kPlainLine = 21;  // class 21: a one-pixel grey line (colour code 8), no fill

VjkAddress noAddress() { return {}; }
VjkAddress address(int32_t from, int32_t to) {
  VjkAddress a;
  a.encoding = VjkAddress::Long32;
  a.start = from;
  a.end = to;
  return a;
}

}  // namespace

TEST_F(RenderTest, EveryPolylineEncodingDrawsItsPoints) {
  VjkWriter plain;
  plain.featureCode(kPlainLine);
  plain.polyline(12, noAddress(), true, -950, 1050, {{30, 5}, {-10, 40}});
  plain.polyline(13, noAddress(), true, -900, 1020, {{-20, 30}, {40, 10}});
  plain.polyline(14, noAddress(), true, -850, 1100, {{137, 122}, {117, 147}});  // (+10, -5), (-10, +20)
  // Kind 15: the first pair is the bias (-10, 0); the later pairs are unsigned steps added to it.
  plain.polyline(15, noAddress(), true, -990, 1010, {{117, 127}, {15, 3}, {30, 0}});
  VjkWriter scaled;
  scaled.fileHeader(1);
  scaled.featureCode(kPlainLine);
  scaled.polyline(13, noAddress(), true, -980, 1020, {{1, 1}, {2, -1}});        // x 32: (32, 32), (64, -32)
  scaled.polyline(14, noAddress(), true, -900, 1100, {{128, 126}, {129, 127}});  // (32, -32), (64, 0)
  const int a = load("PLAIN.VJK", plain), b = load("SCALED.VJK", scaled);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);

  platform::RecordingDc dc({200, 150});
  drawFile(dc, a);
  drawFile(dc, b);
  EXPECT_EQ(calls(dc, {"Polyline"}), (std::vector<std::string>{
                                         "Polyline 3: 50,100 80,95 70,55",
                                         "Polyline 3: 100,130 80,100 120,90",
                                         "Polyline 3: 150,50 160,55 150,35",
                                         "Polyline 3: 10,140 15,137 35,137",
                                         "Polyline 3: 20,130 52,98 116,130",
                                         "Polyline 3: 100,50 132,82 196,82",
                                     }));
  // Every line is grey, one pixel wide, and the pen is made once.
  EXPECT_EQ(calls(dc, {"SelectPen"}), (std::vector<std::string>{"SelectPen pen(solid 1 0x00808080)"}));
  // The extents are computed on the first drawing and kept in the records.
  mapFiles().SelectMapFile(a);
  const auto* h = static_cast<const TPolylineHeader*>(engine().records.RecordById(1));
  EXPECT_EQ(int32_t(h->rx), 30);
  EXPECT_EQ(int32_t(h->ry), 45);
}

// Segment records, long, with addresses and short; each one after the first runs the other way.
TEST_F(RenderTest, ConsecutiveSegmentsAlternateTheirDirection) {
  VjkWriter w;
  w.featureCode(kPlainLine);
  w.segment(noAddress(), true, -990, 1010, 50, 20);             // type 2
  w.segment(address(100, 198), true, -900, 1100, -40, -30);     // type 1
  w.shortSegment(noAddress(), true, -800, 1001, -100, 100);     // type 129
  w.shortSegment(address(1, 9), true, -800, 1001, -100, 100);   // type 129 with addresses
  const int f = load("SEGS.VJK", w);
  ASSERT_NE(f, 0);
  platform::RecordingDc dc({200, 150});
  drawFile(dc, f);
  EXPECT_EQ(calls(dc, {"Polyline"}), (std::vector<std::string>{
                                         "Polyline 2: 10,140 60,120",
                                         "Polyline 2: 60,80 100,50",
                                         "Polyline 2: 200,149 100,49",
                                         "Polyline 2: 100,49 200,149",
                                     }));
}

TEST_F(RenderTest, PolylinesOfMoreThan3300PointsAreNotDrawn) {
  mapFiles().AddMapFile("LIMIT");
  RecordStore& store = engine().records;
  auto make = [&](int n) {
    // A zigzag of n steps (+1, +1), (+1, -1) ... from (-1000, 1075).
    auto* h = store.NewPolylineRecord(4 * n);
    h->type = RkPolyline16;
    h->feature = kPlainLine;
    h->count = int16_t(n);
    h->anchorX = -1000;
    h->anchorY = 1075;
    for (int i = 0; i < n; ++i) {
      const int16_t step[2] = {1, int16_t(i % 2 ? -1 : 1)};
      std::memcpy(h->steps() + 4 * i, step, 4);
    }
    return h;
  };
  const TPolylineHeader* ok = make(3300);
  const TPolylineHeader* tooMany = make(3301);
  beginFile(1);
  platform::RecordingDc a({200, 150}), b({200, 150});
  DrawDisplayRecord(a, ok);
  DrawDisplayRecord(b, tooMany);
  const auto drawn = calls(a, {"Polyline"});
  ASSERT_EQ(drawn.size(), 1u);
  // The part in the drawing area: x from 0 to 200 (the run stops at the border).
  EXPECT_EQ(drawn[0].rfind("Polyline 201: 0,75 1,74 2,75", 0), 0u) << drawn[0];
  EXPECT_TRUE(calls(b, {"Polyline", "SelectPen"}).empty());
}

// A state text "CT\CONNECTICUT": nothing at 500 miles per inch or coarser, the short form finer
// than 500, the spaced-out name finer than 50; Texas shows its full name finer than 100.
TEST_F(RenderTest, StateNamesByScale) {
  VjkWriter w;
  w.featureCode(2);
  w.place(-1900000, 600000, 0, 0, 0, "CT\\CONNECTICUT");
  w.place(-1900000, 600000, 0, 0, 0, "tx\\texas");
  const int f = load("STATES.VJK", w);
  ASSERT_NE(f, 0);
  std::vector<std::string> offered;
  renderer().hooks.queuePlaceLabel = [&](platform::Dc&, const ShortStr& t, int32_t, int32_t) {
    offered.push_back(t.str());
  };
  struct Row {
    double miles;
    std::vector<std::string> labels;
  };
  const std::string ct = "?C O N N E C T I C U T", tx = "?T E X A S";
  const Row rows[] = {{600, {}},          {500, {}},          {499, {"?CT", "?TX"}}, {100, {"?CT", "?TX"}},
                      {99, {"?CT", tx}},  {50, {"?CT", tx}},  {49, {ct, tx}}};
  for (const Row& r : rows) {
    offered.clear();
    rendertest::setViewMiles(-1900000, 600000, r.miles);
    platform::RecordingDc dc({200, 150});
    drawFile(dc, f);
    EXPECT_EQ(offered, r.labels) << r.miles << " mi/in";
  }
  // Without "Show Street Names" no text record offers anything.
  renderState().options.ShowStreetNames = false;
  offered.clear();
  platform::RecordingDc dc({200, 150});
  drawFile(dc, f);
  EXPECT_TRUE(offered.empty());
}

TEST_F(RenderTest, CountyBoundariesAndCountyShading) {
  VjkWriter w;
  w.featureCode(5);
  w.polyline(13, noAddress(), true, -990, 1010, {{100, 0}, {0, 100}, {-100, 0}, {0, -100}});  // closed
  w.polyline(13, noAddress(), true, -990, 1140, {{30, -2}});                                  // open
  const int f = load("COUNTY.VJK", w);
  ASSERT_NE(f, 0);
  mapSettings().CountyShading = false;
  platform::RecordingDc dc({200, 150});
  drawFile(dc, f);
  EXPECT_TRUE(calls(dc, {"Polygon", "Polyline"}).empty());
  // The open one: a black dashed pen, drawn pixel by pixel (every other pixel of the run).
  EXPECT_EQ(calls(dc, {"SelectPen"}), (std::vector<std::string>{"SelectPen pen(solid 1 0x00000000)",
                                                                 "SelectPen pen(dash 1 0x00000000)"}));
  const auto pixels = calls(dc, {"SetPixel"});
  ASSERT_EQ(pixels.size(), 16u);
  EXPECT_EQ(pixels.front(), "SetPixel 10,10 0x00000000");
  // With county shading the closed one is filled: area code 0 takes fill colour 2.
  mapSettings().CountyShading = true;
  platform::RecordingDc shaded({200, 150});
  drawFile(shaded, f);
  const auto polygons = calls(shaded, {"Polygon", "SelectBrush"});
  ASSERT_EQ(polygons.size(), 3u);
  EXPECT_EQ(polygons[0], "SelectBrush brush(solid 0x00DADADA)");
  EXPECT_EQ(polygons[1], "Polygon 5: 10,140 110,140 110,40 10,40 10,140");
}

// Wide roads queue their lines; the render pass draws every casing, then every centre, in class
// order. Finer than 0.1 mile per inch interstates (class 9) are a 14-pixel black casing with a red
// 12-pixel centre, streets (class 14) a 12-pixel black casing with a white centre.
TEST_F(RenderTest, CasedLinesDrawInClassOrder) {
  VjkWriter w;
  w.featureCode(78);  // A41: class 14
  w.polyline(13, noAddress(), true, -995, 1005, {{20, 0}});
  w.featureCode(55);  // A15: class 9
  w.polyline(13, noAddress(), true, -990, 1001, {{0, 16}});
  const int f = load("ROADS.VJK", w);
  ASSERT_NE(f, 0);
  // 8 pixels per map unit (about 0.04 mile per inch): (x, y) is ((x + 1000) x 8, (1019 - y) x 8).
  rendertest::setView(-1000, 1000, 8.0, 200, 150);
  platform::RecordingDc dc({200, 150});
  drawFile(dc, f);
  EXPECT_TRUE(calls(dc, {"Polyline"}).empty());  // queued, not drawn
  EXPECT_EQ(renderer().casedLines.size(), 2u);
  dc.clear();
  DrawCasedLines(dc);
  EXPECT_EQ(calls(dc, {"SelectPen", "Polyline"}), (std::vector<std::string>{
                                                      "SelectPen pen(solid 14 0x00000000)",
                                                      "Polyline 2: 80,144 80,16",
                                                      "SelectPen pen(solid 12 0x00000000)",
                                                      "Polyline 2: 40,112 200,112",
                                                      "SelectPen pen(solid 0 0x00000000)",  // released
                                                      "SelectPen pen(solid 12 0x000000FF)",
                                                      "Polyline 2: 80,144 80,16",
                                                      "SelectPen pen(solid 10 0x00FFFFFF)",
                                                      "Polyline 2: 40,112 200,112",
                                                      "SelectPen pen(solid 0 0x00000000)",
                                                  }));
  EXPECT_TRUE(renderer().casedLines.empty());
  // At 0.15 mile per inch a street is a 4-pixel casing and a 2-pixel centre.
  rendertest::setViewMiles(-985, 1010, 0.15);
  platform::RecordingDc narrow({200, 150});
  drawFile(narrow, f);
  narrow.clear();
  DrawCasedLines(narrow);
  const auto pens = calls(narrow, {"SelectPen"});
  ASSERT_EQ(pens.size(), 6u);
  EXPECT_EQ(pens[1], "SelectPen pen(solid 4 0x00000000)");
  EXPECT_EQ(pens[4], "SelectPen pen(solid 2 0x00FFFFFF)");
}

// Under black-and-white printing the wide centre colours turn grey like every other colour.
TEST_F(RenderTest, BlackAndWhiteCasedCentresAreGrey) {
  VjkWriter w;
  w.featureCode(55);
  w.polyline(13, noAddress(), true, -990, 1001, {{0, 16}});
  w.featureCode(60);  // A21: class 10
  w.polyline(13, noAddress(), true, -995, 1005, {{20, 0}});
  const int f = load("MONO.VJK", w);
  ASSERT_NE(f, 0);
  rendertest::setView(-1000, 1000, 8.0, 200, 150);
  mapSettings().BlackWhite = true;
  renderState().options.Printing = true;
  platform::RecordingDc dc({200, 150});
  drawFile(dc, f);
  dc.clear();
  DrawCasedLines(dc);
  // Red (153) for class 9, yellow (216) for class 10.
  EXPECT_EQ(calls(dc, {"SelectPen"}),
            (std::vector<std::string>{"SelectPen pen(solid 14 0x00000000)", "SelectPen pen(solid 0 0x00000000)",
                                      "SelectPen pen(solid 12 0x00999999)", "SelectPen pen(solid 12 0x00D8D8D8)",
                                      "SelectPen pen(solid 0 0x00000000)"}));
}

TEST_F(RenderTest, HitTestModePaintsNothingAndFindsASegment) {
  VjkWriter w;
  w.featureCode(kPlainLine);
  w.polyline(13, noAddress(), true, -990, 1010, {{100, 100}, {60, -40}});  // (10,140) (110,40) (170,80)
  w.featureCode(214);  // a lake: filled when drawn
  w.polyline(13, noAddress(), true, -950, 1120, {{20, 0}, {0, 20}, {-20, 0}, {0, -20}});
  const int f = load("HITS.VJK", w);
  ASSERT_NE(f, 0);
  beginFile(f);
  RecordStore& store = engine().records;
  platform::RecordingDc dc({200, 150});
  const int64_t pens = renderer().PensCreated;
  struct Row {
    int x, y;
    int id;
    bool hit;
  };
  const Row rows[] = {{60, 90, 1, true}, {63, 90, 1, true}, {65, 90, 1, false}, {140, 60, 1, true},
                      {140, 66, 1, false}, {60, 30, 2, true}, {60, 20, 2, false}};
  for (const Row& r : rows) {
    BeginHitTestAt((r.x - 1000) * kDegPerUnit, (1150 - r.y) * kDegPerUnit);
    EXPECT_EQ(HitTestRecord(dc, store.RecordById(r.id)), r.hit) << r.x << "," << r.y;
    EndHitTest(dc);
  }
  EXPECT_EQ(dc.lines().size(), 0u) << dc.text();
  EXPECT_EQ(renderer().PensCreated, pens);
  // The highlight marks the record found with white pixels.
  BeginHitTest(60, 90);
  ASSERT_TRUE(HitTestRecord(dc, store.RecordById(1)));
  HighlightRecord(dc, store.RecordById(1));
  EndHitTest(dc);
  const auto pixels = calls(dc, {"SetPixel"});
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(pixels.front(), "SetPixel 110,40 0x00FFFFFF");  // pixels run from the end with the smaller y
  EXPECT_TRUE(calls(dc, {"Polyline", "Polygon", "SelectPen"}).empty());
  EXPECT_FALSE(renderState().HitTestMode);
}

// Landmark points and route labels go to their call points with their screen positions; a
// landmark type without a switch is not drawn.
TEST_F(RenderTest, PointLabelsReachTheirCallPoints) {
  mapFiles().AddMapFile("LABELS");
  RecordStore& store = engine().records;
  store.NewLabelRecord(ShortStr(std::string(1, char(16)) + "CEMETERY"), 0, -990, 1010)->feature = 15;
  // Types 1..72 have switches; a type past them is not drawn.
  store.NewLabelRecord(ShortStr(std::string(1, char(73)) + "BEYOND"), 0, -990, 1010)->feature = 15;
  store.NewLabelRecord(ShortStr(std::string(1, char(5)) + "MARKER"), 0, -980, 1020)->feature = 19;
  store.NewLabelRecord("80", 28, -970, 1030);  // a route label: code 33, route class 28
  mapFiles().StoreMapFileResult("LABELS", {0, 0, 0, 0});
  // 4 pixels per map unit, about 0.09 mile per inch: (x, y) is ((x + 1000) x 4, (1038 - y) x 4).
  rendertest::setView(-1000, 1000, 4.0, 200, 150);
  RendererState& r = renderer();
  std::vector<std::string> got;
  r.hooks.addLandmarkLabel = [&](const ShortStr& t, int32_t x, int32_t y) {
    got.push_back("landmark " + std::to_string(uint8_t(t[0])) + t.str().substr(1) + " " + std::to_string(x) + "," +
                  std::to_string(y));
  };
  r.hooks.drawNumberBox = [&](platform::Dc&, int32_t x, int32_t y, int32_t n) {
    got.push_back("box " + std::to_string(n) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  r.hooks.classifyRouteNumber = [&](const ShortStr& t, int32_t x, int32_t y) {
    got.push_back("route " + t.str() + " " + std::to_string(x) + "," + std::to_string(y));
  };
  platform::RecordingDc dc({200, 150});
  // Close in (names wide): landmark labels; the route label needs class 28 drawn, which it is not
  // at this scale, so nothing.
  drawFile(dc, 1);
  EXPECT_EQ(got, (std::vector<std::string>{"landmark 16CEMETERY 40,112", "landmark 5MARKER 80,72"}));
  // At 0.6 mile per inch (names mid, not wide): marker boxes with their numbers printed.
  got.clear();
  rendertest::setViewMiles(-980, 1020, 0.6);
  drawFile(dc, 1);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].rfind("box -16 ", 0), 0u);
  EXPECT_EQ(got[1].rfind("box -5 ", 0), 0u);
  // With every class drawn the route label reaches the shields.
  got.clear();
  rendertest::setView(-1000, 1000, 4.0, 200, 150);
  r.settings.AllClasses = true;
  drawFile(dc, 1);
  EXPECT_EQ(got.back(), "route 80 120,32");
  // Labels off: nothing is offered and nothing painted.
  got.clear();
  r.settings.LabelsOn = false;
  platform::RecordingDc quiet({200, 150});
  drawFile(quiet, 1);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(calls(quiet, {"FillRect", "TextOut", "SetPixel"}).empty());
}

// Every feature code, landmark type, route class and Style word at its limits draws without reading
// outside a table (this runs under AddressSanitizer and UndefinedBehaviorSanitizer).
TEST_F(RenderTest, RecordsAtTheirLimitsDrawSafely) {
  VjkWriter w;
  for (int code = 0; code <= 255; ++code) {
    w.featureCode(uint8_t(code));
    w.polyline(13, address(0xFFFFFF, 0xFFFFFF), true, -990, 1010, {{100, 0}, {0, 100}, {-100, 0}, {0, -100}});
    w.polyline(15, noAddress(), true, -990, 1010, {{0, 255}, {255, 0}, {255, 255}});
    w.segment(noAddress(), true, -990, 1010, 128, -127);
    w.polyline(12, noAddress(), true, -990, 1010, {{INT32_MAX / 2, 0}, {-INT32_MAX, 5}, {INT32_MAX, INT32_MIN}});
    w.place(-950, 1050, -1, INT32_MIN, -1, std::string(1, char(code)) + "\\" + std::string(200, char(255 - code)));
    w.label(87, -950, 1050, std::string(1, char(code)) + std::string(1, char(255 - code)) + "NAME");
  }
  const int f = load("LIMITS.VJK", w);
  ASSERT_NE(f, 0);
  RecordStore& store = engine().records;
  for (int t = 0; t <= 255; ++t) {
    store.NewLabelRecord(ShortStr(std::string(1, char(t)) + "X"), int16_t(t), -950, 1050)->feature = 15;
    store.NewLabelRecord(ShortStr(std::string(1, char(t))), int16_t(t), -950, 1050)->feature = 19;
    store.NewLabelRecord("I5", int16_t(t | 0x7F00), -950, 1050);
  }
  mapFiles().StoreMapFileResult("LIMITS.VJK", {0, 0, 0, 0});
  RendererState& r = renderer();
  int offers = 0;
  r.hooks.offerStreetName = [&](const ShortStr&, int32_t, int32_t, int32_t, int32_t) { ++offers; };
  r.hooks.offerPlaceName = [&](platform::Dc&, const ShortStr&, int32_t, int32_t, int32_t) { ++offers; };
  r.hooks.queuePlaceLabel = [&](platform::Dc&, const ShortStr&, int32_t, int32_t) { ++offers; };
  r.hooks.addLandmarkLabel = [&](const ShortStr&, int32_t, int32_t) { ++offers; };
  r.hooks.drawNumberBox = [&](platform::Dc&, int32_t, int32_t, int32_t) { ++offers; };
  r.hooks.classifyRouteNumber = [&](const ShortStr&, int32_t, int32_t) { ++offers; };
  r.hooks.scanRouteShields = [&](const ShortStr&) { ++offers; };
  r.settings.AllClasses = true;
  mapSettings().McdShading = mapSettings().PlaceShading = mapSettings().CountyShading = true;
  struct Variant {
    double miles;
    int16_t kind;
    uint32_t fill;
  };
  const Variant variants[] = {{0.01, int16_t(0x7FFF), 0}, {0.6, int16_t(0x7FF4), 0xFFFFFFFF}, {60, 0, 0},
                              {600, int16_t(0x7FF3), 0xFFFFFFFF}, {0.6, -1, 0}};
  for (const Variant& v : variants) {
    rendertest::setViewMiles(-950, 1050, v.miles);
    beginFile(f);
    for (ClassStyle& cs : featureClasses().ClassStyles) {
      cs.Style = 0xFFFF;
      cs.Kind = v.kind;
      cs.FillColor = v.fill;
      cs.SolidPen = cs.CasingOn = 1;
    }
    platform::RecordingDc dc({200, 150});
    dc.setLogQueries(false);
    for (int32_t id = 1; id <= store.RecordLastId;) id = DrawRecordAt(dc, id);
    DrawCasedLines(dc);
    DrawDeferredRecords(dc);
  }
  EXPECT_GT(offers, 0);
}

// A user street: a polyline in map units with the style of its feature code's class, its name
// along the longest step; in hit-test mode only the hit test.
TEST_F(RenderTest, StreetShapesOfUserStreets) {
  beginFile(0);
  const MapUnit points[3][2] = {{-990, 1010}, {-980, 1010}, {-900, 1050}};
  std::vector<std::string> offers;
  renderer().hooks.offerStreetName = [&](const ShortStr& t, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    offers.push_back(t.str() + " " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                     std::to_string(y2));
  };
  platform::RecordingDc dc({200, 150});
  DrawStreetShape(dc, "ELM ST", points, 78, 3);  // A41: class 14, colour code 4 (maroon)
  EXPECT_EQ(calls(dc, {"SelectPen", "Polyline"}), (std::vector<std::string>{"SelectPen pen(solid 1 0x00000080)",
                                                                             "Polyline 3: 10,140 20,140 100,100"}));
  EXPECT_EQ(offers, std::vector<std::string>{"ELM ST 20,140 100,100"});
  offers.clear();
  platform::RecordingDc quiet({200, 150});
  BeginHitTest(60, 120);
  DrawStreetShape(quiet, "ELM ST", points, 78, 3);
  EXPECT_TRUE(renderState().HitFound);
  EndHitTest(quiet);
  EXPECT_TRUE(quiet.lines().empty()) << quiet.text();
  EXPECT_TRUE(offers.empty());
}

// Clipping adds a point wherever an edge crosses the border: a polygon of 3300 points whose every
// edge crosses the left border becomes longer than 3300 points and is still filled whole.
TEST_F(RenderTest, ClippedPolygonsMayGrowBeyondTheirPointLimit) {
  mapFiles().AddMapFile("COMB");
  RecordStore& store = engine().records;
  constexpr int n = 3300;
  auto* h = store.NewPolylineRecord(4 * n);
  h->type = RkPolyline16;
  h->feature = 214;  // a lake: filled
  h->count = n;
  h->anchorX = -25000 - 500;
  h->anchorY = 1000;
  int16_t x = 0;
  for (int i = 0; i < n; ++i) {
    // Across the border and back, one unit further north each time; the last step closes the ring.
    const int16_t dx = i + 1 == n ? int16_t(-x) : int16_t(i % 2 ? -1000 : 1000);
    const int16_t dy = i + 1 == n ? int16_t(-(n - 1)) : 1;
    x = int16_t(x + dx);
    const int16_t step[2] = {dx, dy};
    std::memcpy(h->steps() + 4 * i, step, 4);
  }
  mapFiles().StoreMapFileResult("COMB", {0, 0, 0, 0});
  // 0.04 pixels per map unit: the comb is 132 pixels tall and reaches 20 pixels either side of x = 0
  // (lakes are not drawn at this scale by themselves: every class is drawn here).
  rendertest::setView(-25000, 1000, 0.04, 200, 150);
  renderer().settings.AllClasses = true;
  beginFile(1);
  platform::RecordingDc dc({200, 150});
  dc.setLogQueries(false);
  DrawDisplayRecord(dc, h);
  const auto polygons = calls(dc, {"Polygon"});
  ASSERT_FALSE(polygons.empty());
  size_t points = 0;
  for (const std::string& p : polygons) points += size_t(std::stoi(p.substr(8)));
  EXPECT_GT(points, size_t(n));
}

// On a turned map the point of a query is tested where the record is drawn.
TEST_F(RenderTest, HitTestsFollowTheMapRotation) {
  VjkWriter w;
  w.featureCode(kPlainLine);
  w.polyline(13, noAddress(), true, -950, 1040, {{40, 0}});  // a short east-west line
  const int f = load("TURNED.VJK", w);
  ASSERT_NE(f, 0);
  renderState().options.RotationAngle = std::acos(-1.0) / 2;
  rendertest::setView(-1000, 1000, 1.0, 200, 150);
  beginFile(f);
  platform::RecordingDc dc({200, 150});
  const void* rec = engine().records.RecordById(1);
  BeginHitTestAt(-930 * kDegPerUnit, 1040 * kDegPerUnit);  // the line's middle
  EXPECT_TRUE(HitTestRecord(dc, rec));
  EndHitTest(dc);
  BeginHitTestAt(-930 * kDegPerUnit, 1060 * kDegPerUnit);  // 20 units north of it
  EXPECT_FALSE(HitTestRecord(dc, rec));
  EndHitTest(dc);
}
