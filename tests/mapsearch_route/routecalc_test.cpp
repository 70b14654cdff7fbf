#include <QImage>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/search/directions.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/search/userroads.h"
#include "platform/core/files.h"
#include "platform/draw/dcpainter.h"
#include "routefixture.h"

using namespace mapsearch;
using mapengine::MapUnit;

namespace {

// The synthetic city's grid (see the map-data builder).
MapUnit gridX(double i) { return -1904000 + MapUnit(i * 106); }
MapUnit gridY(double j) { return 588800 + MapUnit(j * 87); }

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The expected text of a golden file; with UPDATE_GOLDEN set the file is written from `actual`
// (to be read over by hand before it is committed).
void expectGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(PROJECT_SOURCE_DIR) + "/tests/mapsearch_route/golden/" + name;
  if (std::getenv("UPDATE_GOLDEN")) {
    ASSERT_TRUE(platform::writeFileAtomic(path, actual));
    return;
  }
  auto want = platform::readFileText(path);
  ASSERT_TRUE(want) << path;
  EXPECT_EQ(actual, *want) << name;
}

}  // namespace

class EndToEnd : public RouteTest {
 protected:
  void route(MapUnit sx, MapUnit sy, MapUnit fx, MapUnit fy, int32_t flags) {
    routeState().RouteStartX = sx;
    routeState().RouteStartY = sy;
    routeState().RouteFinishX = fx;
    routeState().RouteFinishY = fy;
    RunRoute(flags);
  }
  std::string events() const {
    return "-- FindRte\n" + joined(host.routeRows) + "-- FindDir\n" + joined(host.directions);
  }
};

TEST_F(EndToEnd, SyntheticCityFastest) {
  loadData(SYNTHETIC_DIR);
  routeSettings().RouteType = 1;
  route(gridX(3), gridY(3), gridX(20), gridY(30), RT_Spots | RT_Hatch | RT_Total);
  ASSERT_TRUE(routeState().RouteSucceeded);
  EXPECT_EQ(window.dialog.front(), "Processing");
  EXPECT_EQ(window.dialog.back(), "Completed.");
  EXPECT_TRUE(window.hasReport("Success."));
  EXPECT_TRUE(window.hasReport("Grids:"));
  EXPECT_GT(window.ticks, 0);
  expectGolden("synthetic_fastest.txt", joined(window.rows) + events());
  // The path starts at the start's node and ends at the finish's.
  const auto& path = search().path();
  EXPECT_EQ(path.front().node, routeState().startNode);
  EXPECT_EQ(path.back().node, routeState().finishNode);
}

TEST_F(EndToEnd, TheRenderPassDrawsTheRouteThroughItsCallPoint) {
  loadData(SYNTHETIC_DIR);
  routeSettings().RouteType = 1;
  route(gridX(3), gridY(3), gridX(20), gridY(30), RT_Spots | RT_Hatch | RT_Total);
  ASSERT_TRUE(routeState().RouteSucceeded);
  ASSERT_TRUE(mapengine::renderer().hooks.drawRoute) << "the routing unit plugs the route into the render pass";
  const auto& box = directionsResult().RouteBox;
  auto render = [&] {
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    mapengine::TViewRec& v = mapengine::CurView();
    v.DrawWidth = v.WindowWidth = img.width();
    v.DrawHeight = v.WindowHeight = img.height();
    v.Aspect = 1;
    // The route's box with a margin, centred.
    const double dx = std::max(1, std::abs(box[2] - box[0])), dy = std::max(1, std::abs(box[3] - box[1]));
    v.ScaleX = v.ScaleY = std::min(img.width() / (dx * 1.2), img.height() / (dy * 1.2));
    v.Left = mapengine::SafeRound((box[0] + box[2]) / 2.0 - img.width() / v.ScaleX / 2);
    v.Bottom = mapengine::SafeRound((box[1] + box[3]) / 2.0 - img.height() / v.ScaleY / 2);
    mapengine::PrepareViewTransform();
    mapengine::LoadViewData(v.ScaleX);
    platform::PainterDc dc(img);
    mapengine::DrawMap(dc, 0);
    return img;
  };
  const QImage withRoute = render();
  const auto hook = std::exchange(mapengine::renderer().hooks.drawRoute, nullptr);
  const QImage withoutRoute = render();
  mapengine::renderer().hooks.drawRoute = hook;
  int differing = 0;
  for (int y = 0; y < withRoute.height(); ++y)
    for (int x = 0; x < withRoute.width(); ++x) differing += withRoute.pixel(x, y) != withoutRoute.pixel(x, y);
  EXPECT_GT(differing, 200) << "the band and markers cover part of the map";
}

// The lines of a report from the one that begins with `first`, as many as `count`.
std::vector<std::string> reportFrom(const std::vector<std::string>& report, const std::string& first, size_t count) {
  const auto at = std::find_if(report.begin(), report.end(), [&](const std::string& l) { return l.starts_with(first); });
  if (at == report.end()) return {};
  return {at, at + std::ptrdiff_t(std::min<size_t>(count, size_t(report.end() - at)))};
}

std::string xy(MapUnit x, MapUnit y) { return std::to_string(x) + "," + std::to_string(y); }

TEST_F(EndToEnd, ACrossCityRouteRunsTheCoarsePath) {
  loadData(SYNTHETIC_DIR);
  routeSettings().RouteType = 1;
  route(gridX(3), gridY(3), gridX(45), gridY(45), RT_Spots | RT_Total);
  ASSERT_TRUE(routeState().RouteSucceeded);
  // The highway pieces of the corridor end inside its band: their nodes make the coarse nodes.
  // The calculation names the route's finish first: the coarse node nearest the finish is SR 99's
  // vertex at the city's north edge, the one nearest the start the south end of I-5's ramps at
  // 5th St (the interchange at gridY(5), ramps meeting I-5 40 units either side).
  const std::string cstart = xy(gridX(40.5), gridY(50)), cfinish = xy(gridX(24.5), gridY(5) - 40);
  const std::vector<std::string> coarse = reportFrom(window.report, "Cstart:", 7);
  ASSERT_EQ(coarse.size(), 7u) << joined(window.report);
  EXPECT_EQ(coarse[0], "Cstart:" + cstart);
  EXPECT_EQ(coarse[1], "Cfinish:" + cfinish);
  ASSERT_TRUE(coarse[2].starts_with("Coarse Nodes:")) << coarse[2];
  EXPECT_EQ(coarse[3], "Start:" + xy(gridX(45), gridY(45)));
  EXPECT_EQ(coarse[4], "Finish:" + xy(gridX(3), gridY(3)));
  EXPECT_EQ(coarse[5], "From:" + cstart) << "the street tiles run from the finish to its coarse node";
  EXPECT_EQ(coarse[6], "To:" + cfinish);
  // The coarse nodes are the nodes the corridor's highway tiles made: the node count of the last
  // tile line, once more.
  std::string lastTile;
  for (const std::string& l : window.report)
    if (l.starts_with("G") && l.find("\t L: ") != std::string::npos) lastTile = l;
  ASSERT_FALSE(lastTile.empty());
  const std::string nodes = lastTile.substr(lastTile.find(" N: ") + 4, lastTile.find("\t>") - lastTile.find(" N: ") - 4);
  EXPECT_EQ(coarse[2], "Coarse Nodes:" + nodes);
  EXPECT_GT(std::stoi(nodes), 20) << "I-5, US 50 and SR 99 inside the band";
  EXPECT_TRUE(window.hasReport("Success."));
  // The route leaves I-5 by the ramps at 45th St.
  EXPECT_NE(joined(window.rows).find("Turn Right onto I-5"), std::string::npos) << joined(window.rows);
}

// The calculation on the city with whole highways (the data before the pieces): no piece ends in
// the corridor, so no coarse node, and the street tiles are read around both ends themselves.
TEST_F(EndToEnd, WholeHighwaysLeaveTheCalculationNoCoarseNode) {
  loadData(SYNTHETIC_WHOLE_HIGHWAYS_DIR);
  routeSettings().RouteType = 1;
  route(gridX(3), gridY(3), gridX(45), gridY(45), RT_Spots | RT_Total);
  ASSERT_TRUE(routeState().RouteSucceeded);
  EXPECT_FALSE(window.hasReport("Cstart:"));
  EXPECT_FALSE(window.hasReport("Coarse Nodes:"));
  const std::vector<std::string> ends = reportFrom(window.report, "Start:", 4);
  EXPECT_EQ(ends, (std::vector<std::string>{"Start:" + xy(gridX(45), gridY(45)), "Finish:" + xy(gridX(3), gridY(3)),
                                            "From:" + xy(gridX(45), gridY(45)), "To:" + xy(gridX(3), gridY(3))}));
  for (const std::string& l : window.report)
    if (l.starts_with("G") && l.find("\t L: ") != std::string::npos) EXPECT_NE(l.find(" N: 0\t"), std::string::npos) << l;
}

// A directions row without the place line of its street name (the second line of field 4): the
// highway pieces of the corridor carry no place label, the street tiles' copies of the same road
// do, and the graph keeps the copy that came first.
std::string withoutPlaceLine(const std::string& row) {
  std::vector<std::string> f;
  for (size_t a = 0, b; a <= row.size(); a = b + 1) {
    b = row.find('\t', a);
    if (b == std::string::npos) b = row.size();
    f.push_back(row.substr(a, b - a));
  }
  if (f.size() > 3) f[3] = f[3].substr(0, f[3].find('\r'));
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) out += (i ? "\t" : "") + f[i];
  return out;
}

class CoarseAndFallback : public EndToEnd {
 protected:
  struct Run {
    bool coarse = false;
    double miles = 0, seconds = 0;
    std::vector<std::string> rows;
  };
  // A calculation on a fresh engine (the highway map of one folder must not serve the other).
  Run run(const std::string& folder, int type, int detailRadius, MapUnit sx, MapUnit sy, MapUnit fx, MapUnit fy) {
    TearDown();
    SetUp();
    window = routetest::RecordingWindow{};
    loadData(folder);
    routeSettings().RouteType = uint8_t(type);
    routeSettings().DetailRadius = detailRadius;
    route(sx, sy, fx, fy, RT_Spots | RT_Total);
    Run r;
    EXPECT_TRUE(routeState().RouteSucceeded) << folder;
    r.coarse = window.hasReport("Cstart:");
    r.miles = directionsResult().RouteTotalMiles;
    r.seconds = directionsResult().RouteTotalSeconds;
    for (const std::string& row : window.rows) r.rows.push_back(withoutPlaceLine(row));
    return r;
  }
};

TEST_F(CoarseAndFallback, TheCoarsePathsDirectionsEqualTheFallbacksWhereBothFindTheBestPath) {
  const struct {
    double sx, sy, fx, fy;
  } pairs[] = {{3, 3, 45, 45}, {45, 45, 3, 3}, {2, 40, 47, 10}, {30, 3, 20, 47}};
  int compared = 0, cases = 0;
  for (const auto& p : pairs) {
    for (int type : {1, 4}) {
      ++cases;
      const std::string what = xy(MapUnit(p.sx), MapUnit(p.sy)) + " to " + xy(MapUnit(p.fx), MapUnit(p.fy)) +
                               (type == 1 ? " Fastest" : " Shortest");
      const MapUnit sx = gridX(p.sx), sy = gridY(p.sy), fx = gridX(p.fx), fy = gridY(p.fy);
      // The best path: every street of the city in the graph (no corner of the city lies 30 miles
      // from another).
      const Run best = run(SYNTHETIC_DIR, type, 30, sx, sy, fx, fy);
      const Run coarse = run(SYNTHETIC_DIR, type, 10, sx, sy, fx, fy);
      const Run fallback = run(SYNTHETIC_WHOLE_HIGHWAYS_DIR, type, 10, sx, sy, fx, fy);
      EXPECT_TRUE(coarse.coarse) << what;
      EXPECT_FALSE(fallback.coarse) << what;
      // Neither is better than the best; both may be worse only where their graphs lack a street.
      EXPECT_GE(coarse.seconds + 1e-6, type == 1 ? best.seconds : 0) << what;
      EXPECT_GE(coarse.miles + 1e-9, type == 4 ? best.miles : 0) << what;
      const auto bestCost = [&](const Run& r) {
        return type == 1 ? std::abs(r.seconds - best.seconds) < 1e-6 : std::abs(r.miles - best.miles) < 1e-9;
      };
      if (!bestCost(coarse) || !bestCost(fallback)) continue;
      ++compared;
      EXPECT_EQ(coarse.rows, fallback.rows) << what;
    }
  }
  std::printf("%d of %d routes found the best path both ways\n", compared, cases);
  EXPECT_GE(compared, cases - 2) << "the comparison covers the cross-city routes";
}

TEST_F(EndToEnd, WestOaklandShortest) {
  const std::string folder = routetest::westOaklandDir();
  if (folder.empty()) GTEST_SKIP() << "no West Oakland extract in the shared data";
  loadData(folder);
  routeSettings().RouteType = 4;
  route(routetest::units(-122.3020), routetest::units(37.8065), routetest::units(-122.2987), routetest::units(37.8088),
        RT_Spots | RT_Hatch | RT_Total | RT_Km);
  ASSERT_TRUE(routeState().RouteSucceeded);
  expectGolden("westoakland_shortest.txt", joined(window.rows) + events());
}

TEST_F(EndToEnd, AUserRoadJoinsTheGraph) {
  loadData(SYNTHETIC_DIR);
  routeSettings().RouteType = 4;
  // A diagonal short cut across eight blocks, drawn in the user road file.
  ASSERT_TRUE(WriteUserRoads(routeState().userRoadPath,
                             {UserRoadEntry(gridX(5), gridY(5), gridX(13), gridY(13), "SHORTCUT", 14)}));
  route(gridX(5), gridY(5), gridX(13), gridY(13), RT_Spots | RT_Hatch | RT_Total);
  ASSERT_TRUE(routeState().RouteSucceeded);
  ASSERT_EQ(search().path().size(), 2u);
  EXPECT_EQ(graph().names().text(search().path()[1].NameIndex), "SHORTCUT\t");
  EXPECT_NE(window.rows[1].find("Starting on SHORTCUT head "), std::string::npos) << window.rows[1];
}

TEST_F(EndToEnd, RefusalsAndClearing) {
  loadData(SYNTHETIC_DIR);
  // North of 50 degrees: the message only.
  EXPECT_FALSE(RouteCalculation(gridX(3), 790000, gridX(4), gridY(4), RT_Spots));
  EXPECT_EQ(host.messages, std::vector<std::string>{"Unable to Route in Alaska!"});
  EXPECT_TRUE(window.report.empty());
  // A point not set.
  EXPECT_FALSE(RouteCalculation(0, gridY(3), gridX(4), gridY(4), RT_Spots));
  EXPECT_EQ(window.dialog.back(), "No Route!");
  EXPECT_EQ(window.dialogColours.back(), kStatusRed);
  // A route, then flags 0 clears it.
  EXPECT_TRUE(RouteCalculation(gridX(3), gridY(3), gridX(5), gridY(4), RT_Spots));
  EXPECT_FALSE(search().path().empty());
  RouteCalculation(gridX(3), gridY(3), gridX(5), gridY(4), RT_Clear);
  EXPECT_TRUE(search().path().empty());
  EXPECT_EQ(routeNodes().RouteNodeCount(), 0);
}

TEST_F(EndToEnd, PrioritiesComeBackAfterACalculation) {
  loadData(SYNTHETIC_DIR);
  const auto before = routeSettings().RoadPriority;
  routeNodes().onTick = nullptr;
  window.ticks = 0;
  struct Changer : routetest::RecordingWindow {};
  route(gridX(3), gridY(3), gridX(6), gridY(6), RT_Spots);
  EXPECT_EQ(routeSettings().RoadPriority, before);
  EXPECT_TRUE(routeState().RouteIdle);
  EXPECT_FALSE(routeState().busy);
}

TEST_F(EndToEnd, AFullNodeStoreFailsWithAReason) {
  loadData(SYNTHETIC_DIR);
  routeNodes().setCapacity(300);
  route(gridX(3), gridY(3), gridX(20), gridY(30), RT_Spots);
  EXPECT_FALSE(routeState().RouteSucceeded);
  EXPECT_EQ(routeState().failureReason, "The route node store is full.");
  EXPECT_EQ(window.dialog.back(), "Failure.");
  EXPECT_TRUE(window.hasReport("The route node store is full."));
  EXPECT_EQ(window.rows.front(), "\t\tFailure: Roadway Disconnected!\t\t\t\t\t\t");
}

// A map object whose message pump tries to start a second calculation, as a click on
// "Calculate" would while the tiles load.
class PumpingHost : public mapengine::test::FakeMapHost {
 public:
  bool pumpMessage() override {
    ++pumps;
    RunRoute(RT_Spots);
    inner += RouteCalculation(1, 1, 2, 2, RT_Spots) ? 1 : 0;
    return false;
  }
  int inner = 0;
};

TEST_F(EndToEnd, ASecondCalculationIsRefusedWhileOneRuns) {
  loadData(SYNTHETIC_DIR);
  PumpingHost pumping;
  mapengine::engine().attach(&pumping);
  route(gridX(3), gridY(3), gridX(8), gridY(9), RT_Spots);
  mapengine::engine().detach(&pumping);
  EXPECT_TRUE(routeState().RouteSucceeded);
  EXPECT_GT(pumping.pumps, 0);  // one message per tile
  EXPECT_EQ(pumping.inner, 0);
  EXPECT_EQ(routeState().refusedRuns, 2 * pumping.pumps);
}

TEST_F(EndToEnd, TheStreetSearchesTakeTheScaleOfTheLastCalculation) {
  auto& hook = searchState().approxMileFactors;
  ASSERT_TRUE(hook);
  double x = 0, y = 0;
  EXPECT_FALSE(hook(x, y));  // no calculation yet
  loadData(SYNTHETIC_DIR);
  route(gridX(3), gridY(3), gridX(6), gridY(6), RT_Spots);
  ASSERT_TRUE(hook(x, y));
  EXPECT_EQ(x, graph().sx);
  EXPECT_EQ(y, graph().sy);
  EXPECT_NEAR(y, 6.4e-5 * 69.0, 0.01 * 6.4e-5 * 69.0);  // a degree of latitude is about 69 miles
  routeSettings().DistApprox = false;
  EXPECT_FALSE(hook(x, y));
}
