// Whole passes on a recording context: the status line, progress, the 'Z' file rule, deferred
// boundaries, shadings while printing, the call points in their order, the fixed names and views
// without a usable scale.
#include <gtest/gtest.h>

#include <cmath>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "renderfixture.h"

using namespace mapengine;
using rendertest::calls;

namespace {

class StatusHost : public MapHost {
 public:
  void* windowHandle() const override { return nullptr; }
  int32_t mapMode() const override { return MdNormal; }
  int32_t coords() const override { return CdLonLat; }
  ShortStr result() const override { return {}; }
  void setResult(const ShortStr&) override {}
  void doFind(const ShortStr&) override {}
  void doFindPlace(const ShortStr&) override {}
  void doFindRte(const ShortStr&) override {}
  void doFindDir(const ShortStr&) override {}
  void doStatus(int32_t done, int32_t total) override { status.emplace_back(done, total); }
  void showMessage(const ShortStr&) override {}
  void redraw() override {}
  bool pumpMessage() override { return false; }
  std::vector<std::pair<int32_t, int32_t>> status;
};

// A stream with one open line of a feature code from (x, y) by (dx, dy).
VjkWriter lineStream(uint8_t code, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  VjkWriter w;
  w.featureCode(code);
  w.polyline(13, {}, true, x, y, {{dx, dy}});
  return w;
}

}  // namespace

TEST_F(RenderTest, WithoutMapFilesThePassReportsDone) {
  std::vector<std::string> shown;
  renderState().statusTextHook = [&](std::string_view t) { shown.emplace_back(t); };
  platform::RecordingDc dc({200, 150});
  DrawMap(dc, 0);
  renderState().statusTextHook = nullptr;
  EXPECT_EQ(shown, std::vector<std::string>{"Done"});
  EXPECT_TRUE(calls(dc, {"Polyline", "Polygon", "LineTo", "SetPixel"}).empty());
}

TEST_F(RenderTest, StatusNamesTheStatesOfTheStreetFilesAndProgressReachesTheHost) {
  StatusHost host;
  engine().attach(&host);
  ASSERT_NE(load("BASE.VJK", lineStream(21, -990, 1010, 10, 10)), 0);
  // CA, CA again, an unknown code (a lone blank), TX, and NY from the two characters before a dot.
  for (const char* name : {"YAAAA106", "YBBBB106", "YCCCC199", "YDDDD148", "YEEEE136.X"})
    ASSERT_NE(load(name, lineStream(21, -990, 1010, 10, 20)), 0) << name;
  platform::RecordingDc dc({200, 150});
  DrawMap(dc, 0);
  EXPECT_EQ(renderer().lastStatus, "States:  CA  TX NY");
  // Progress: 1 at the start (with the total of the pass before: none yet), then the running count
  // after each file, 0 at the end; the total is the sum of the last ids (6) plus a tenth of it (0).
  ASSERT_GE(host.status.size(), 3u);
  EXPECT_EQ(host.status.front(), std::make_pair(1, 0));
  EXPECT_EQ(host.status.back(), std::make_pair(0, 6));
  EXPECT_EQ(host.status[host.status.size() - 2], std::make_pair(6, 6));
  engine().detach(&host);
}

// A 'Z' file draws every class, but only while it draws: a later file keeps its layer switches,
// in this pass and the next, and the diagnostics switch is left alone.
TEST_F(RenderTest, ZFilesDrawEveryClassForThemselvesOnly) {
  ASSERT_NE(load("ZALL.VJK", lineStream(78, -990, 1010, 100, 10)), 0);
  ASSERT_NE(load("STREETS.VJK", lineStream(78, -990, 1110, 100, 10)), 0);
  engine().LayerOn[14] = false;
  for (int pass = 0; pass < 2; ++pass) {
    platform::RecordingDc dc({200, 150});
    DrawMap(dc, 0);
    EXPECT_EQ(calls(dc, {"Polyline"}), std::vector<std::string>{"Polyline 2: 10,140 110,130"}) << "pass " << pass;
  }
  EXPECT_FALSE(renderer().settings.AllClasses);
  EXPECT_FALSE(renderer().ZFile);
}

// Boundaries of layer files wait until the layers, the cased lines and the route are drawn.
TEST_F(RenderTest, LayerBoundariesAreDrawnLast) {
  ASSERT_NE(load("BASE.VJK", lineStream(21, -990, 1010, 10, 10)), 0);
  ASSERT_NE(load("M0A0B95", lineStream(1, -990, 1100, 150, 0)), 0);   // a state boundary
  ASSERT_NE(load("STREETS.VJK", lineStream(21, -900, 1010, 0, 130)), 0);
  std::vector<std::string> order;
  renderer().hooks.drawRoute = [&](platform::Dc& dc) {
    order.push_back("route");
    dc.moveTo(0, 0);
  };
  platform::RecordingDc dc({200, 150});
  DrawMap(dc, 0);
  EXPECT_EQ(calls(dc, {"Polyline", "MoveTo 0,0"}), (std::vector<std::string>{
                                                      "Polyline 2: 10,140 20,130",
                                                      "Polyline 2: 100,140 100,10",
                                                      "MoveTo 0,0",
                                                      "Polyline 2: 10,50 160,50",
                                                  }));
  EXPECT_TRUE(renderer().DeferredRecords.empty());
}

TEST_F(RenderTest, PrintingWithoutShadingLeavesAreasUnfilledAndRestoresTheSettings) {
  VjkWriter w;
  w.featureCode(5);
  w.polyline(13, {}, true, -990, 1010, {{100, 0}, {0, 100}, {-100, 0}, {0, -100}});
  ASSERT_NE(load("COUNTY.VJK", w), 0);
  MapSettings& s = mapSettings();
  s.CountyShading = true;
  renderState().options.Printing = true;
  platform::RecordingDc printed({200, 150}, true);
  DrawMap(printed, 1);
  EXPECT_TRUE(calls(printed, {"Polygon"}).empty());
  EXPECT_TRUE(s.CountyShading && s.StateShading && s.PlaceShading && s.McdShading);
  renderState().options.PrintShading = true;
  platform::RecordingDc shaded({200, 150}, true);
  DrawMap(shaded, 1);
  EXPECT_EQ(calls(shaded, {"Polygon"}).size(), 1u);
  // The class rules of the pass are undone afterwards.
  EXPECT_EQ(featureClasses().ClassStyles[9].Style, 519);
  EXPECT_EQ(featureClasses().ClassStyles[9].Kind, 0);
}

// The call points in their order; with labels off only the map's own drawing remains.
TEST_F(RenderTest, CallPointsInPassOrder) {
  ASSERT_NE(load("STREETS.VJK", lineStream(21, -990, 1010, 10, 10)), 0);
  std::vector<std::string> seen;
  RenderHooks& h = renderer().hooks;
  auto note = [&](const char* name) { return [&seen, name](platform::Dc&) { seen.emplace_back(name); }; };
  h.clearPlacedLabels = [&] { seen.emplace_back("clear placed"); };
  h.clearLabelLists = [&] { seen.emplace_back("clear lists"); };
  h.drawUserCities = [&](platform::Dc&, int32_t mode) { seen.push_back("user cities " + std::to_string(mode)); };
  h.drawUserStreets = [&](platform::Dc&, int32_t mode) { seen.push_back("user streets " + std::to_string(mode)); };
  h.drawRoute = note("route");
  h.drawStreetNames = note("street names");
  h.drawPlaceLabels = note("place labels");
  h.drawLandmarks = note("landmarks");
  h.drawShields = note("shields");
  h.drawMarkCallout = note("callout");
  h.frameLabelRects = note("label frames");
  renderState().options.LabelFrameDebug = true;
  platform::RecordingDc dc({200, 150});
  DrawMap(dc, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"clear placed", "clear lists", "user cities 0", "user streets 1",
                                            "label frames", "route", "street names", "place labels", "landmarks",
                                            "shields", "callout"}));
  seen.clear();
  renderer().settings.LabelsOn = false;
  DrawMap(dc, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"user streets 1", "route"}));
}

TEST_F(RenderTest, FixedNamesByScale) {
  std::vector<std::string> written;
  RendererState& r = renderer();
  r.hooks.writeLabel = [&](platform::Dc&, const ShortStr& text, int32_t x, platform::ColorRef colour, int32_t style,
                           int32_t y) {
    written.push_back(text.str() + " style " + std::to_string(style) + " colour " + std::to_string(colour.value()));
    // Each name is the centre of its view (within the rounding of the view's corner).
    EXPECT_NEAR(x, 100, 1);
    EXPECT_NEAR(y, 75, 1);
    EXPECT_EQ(renderer().LabelFonts[LabelFontC].weight, 400);
  };
  int32_t gap = 20;
  r.hooks.setLabelGap = [&](int32_t g) {
    const int32_t old = gap;
    gap = g;
    return old;
  };
  platform::RecordingDc dc({200, 150});
  auto at = [&](double lon, double lat, double miles) {
    written.clear();
    rendertest::setViewMiles(SafeRound(lon * kUnitsPerDeg), SafeRound(lat * kUnitsPerDeg), miles);
    DrawMap(dc, 0);
    return written;
  };
  // Cape Cod only finer than 100 miles per inch; white (style 17), centred on the screen.
  EXPECT_EQ(at(-69.39, 41.3374, 50), std::vector<std::string>{"Cape Cod style 17 colour 0"});
  EXPECT_TRUE(at(-69.39, 41.3374, 100).empty());
  // The country names are spaced out and black (style 1); "UNITED STATES" not finer than 500.
  EXPECT_EQ(at(-105.25, 40.0, 500), std::vector<std::string>{"^U N I T E D   S T A T E S style 1 colour 0"});
  EXPECT_TRUE(at(-105.25, 40.0, 499).empty());
  EXPECT_EQ(at(-125.0, 39.0, 300), std::vector<std::string>{"\"Pacific Ocean style 17 colour 0"});
  EXPECT_EQ(gap, 20);  // the label gap is back
  r.settings.LabelsOn = false;
  EXPECT_TRUE(at(-69.39, 41.3374, 50).empty());
}

// A view whose scale is zero or not a number has no screen positions: nothing is drawn.
TEST_F(RenderTest, ZeroOrNonFiniteScalesDrawNothing) {
  ASSERT_NE(load("STREETS.VJK", lineStream(21, -990, 1010, 10, 10)), 0);
  for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
    rendertest::setView(-1000, 1000, 1.0, 200, 150);
    CurView().ScaleX = CurView().ScaleY = bad;
    platform::RecordingDc dc({200, 150});
    DrawMap(dc, 0);
    EXPECT_TRUE(calls(dc, {"Polyline", "Polygon", "LineTo", "SetPixel"}).empty()) << bad;
    EXPECT_EQ(renderer().lastStatus, "Done");
  }
}
