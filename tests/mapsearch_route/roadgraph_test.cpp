#include <cmath>
#include <random>
#include <set>

#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/search/routecorridor.h"
#include "routefixture.h"

using namespace mapsearch;
using mapengine::MapUnit;

namespace {

std::vector<const TRouteEdge*> edgesOf(const TRouteNode* n) {
  std::vector<const TRouteEdge*> out;
  for (const TRouteEdge* e = n->FirstEdge; e; e = e->Next) out.push_back(e);
  return out;
}

const TRouteEdge* edgeTo(const TRouteNode* from, const TRouteNode* to) {
  for (const TRouteEdge* e = from->FirstEdge; e; e = e->Next)
    if (e->Target == to) return e;
  return nullptr;
}

TRouteNode* at(MapUnit x, MapUnit y) { return routeNodes().FindNodeNear(x, y, 0); }

}  // namespace

TEST_F(RouteTest, AddRouteEdgeRefusesWhatAddsNothing) {
  RoadGraph& g = graph();
  struct Case {
    MapUnit x1, y1, x2, y2;
    int32_t code;
    int edgesCounted, errors, nodes;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 14, 0, 0, 0},       // equal points
      {0, 0, 10, 0, 101, 0, 1, 0},     // class outside 1..100
      {0, 0, 10, 0, 0, 0, 1, 0},
      {0, 0, 10, 0, 14, 1, 0, 2},
  };
  for (const Case& c : cases) {
    g.ResetRouteMemory();
    EXPECT_TRUE(g.AddRouteEdge(c.x1, c.y1, c.x2, c.y2, c.code, 0, 10));
    EXPECT_EQ(g.counters().edgesAdded, c.edgesCounted) << c.code;
    EXPECT_EQ(g.counters().errors, c.errors) << c.code;
    EXPECT_EQ(routeNodes().RouteNodeCount(), c.nodes) << c.code;
  }
  // A class whose priority is 0 stays out of the graph.
  g.ResetRouteMemory();
  routeSettings().RoadPriority[4] = 0;
  g.AddRouteEdge(0, 0, 10, 0, RcStreet, 0, 10);
  g.AddRouteEdge(0, 0, 10, 0, 78, 0, 10);  // a census street code of the same index
  EXPECT_EQ(routeNodes().RouteNodeCount(), 0);
  g.AddRouteEdge(0, 0, 10, 0, RcRoad, 0, 10);
  EXPECT_EQ(routeNodes().RouteNodeCount(), 2);
}

TEST_F(RouteTest, TheSameRoadTwiceLeavesOnePairAndTwoErrors) {
  RoadGraph& g = graph();
  g.AddRouteEdge(0, 0, 10, 0, RcStreet, 1, 10);
  g.AddRouteEdge(0, 0, 10, 0, RcStreet, 1, 10);
  g.AddRouteEdge(10, 0, 0, 0, RcStreet, 1, 10);  // the same road drawn the other way
  EXPECT_EQ(edgesOf(at(0, 0)).size(), 1u);
  EXPECT_EQ(edgesOf(at(10, 0)).size(), 1u);
  EXPECT_EQ(g.counters().errors, 4);
  // Another length or class is another road.
  g.AddRouteEdge(0, 0, 10, 0, RcStreet, 1, 11);
  g.AddRouteEdge(0, 0, 10, 0, RcRoad, 1, 10);
  EXPECT_EQ(edgesOf(at(0, 0)).size(), 3u);
}

TEST_F(RouteTest, InterstatesLeadEveryEdgeList) {
  RoadGraph& g = graph();
  // Arrival order at the node (0, 0): street, interstate, ramp, interstate, street.
  g.AddRouteEdge(0, 0, 1, 0, RcStreet, 0, 1);
  g.AddRouteEdge(0, 0, 2, 0, RcInterstate, 0, 2);
  g.AddRouteEdge(0, 0, 3, 0, RcRamp, 0, 3);
  g.AddRouteEdge(0, 0, 4, 0, RcInterstate, 0, 4);
  g.AddRouteEdge(0, 0, 5, 0, RcStreet, 0, 5);
  std::vector<int32_t> lengths;
  for (const TRouteEdge* e : edgesOf(at(0, 0))) lengths.push_back(e->Length);
  EXPECT_EQ(lengths, (std::vector<int32_t>{4, 2, 1, 3, 5}));
}

TEST_F(RouteTest, RoadNamesAreNumberedOnceAndTheListHasAnEnd) {
  RoadGraph& g = graph();
  EXPECT_EQ(g.RoadNameIndex("MAIN ST\t"), 1);
  EXPECT_EQ(g.RoadNameIndex("ELM ST\tNORTHGATE"), 2);
  EXPECT_EQ(g.RoadNameIndex("MAIN ST\t"), 1);
  EXPECT_EQ(g.names().text(2), "ELM ST\tNORTHGATE");
  EXPECT_EQ(g.names().find("ELM ST\tNORTHGATE"), 2);
  routeSettings().SuppressNames = true;
  EXPECT_EQ(g.RoadNameIndex("OAK ST\t"), 0);
  routeSettings().SuppressNames = false;
  RoadNameList list;
  for (int i = 1; i <= RoadNameList::kMaxNames; ++i) ASSERT_EQ(list.add("N" + std::to_string(i)), i);
  EXPECT_EQ(list.add("ONE MORE"), 0);
  EXPECT_EQ(list.add("N17"), 17);  // a known name is still found
}

TEST_F(RouteTest, RoadClassTables) {
  struct Case {
    int32_t code, base, index;
  };
  // Census codes become their feature class; 1..40 and 93 stay as they are.
  const Case cases[] = {
      {8, 8, 1},   {9, 9, 1},    {55, 9, 1},  {10, 10, 2}, {60, 10, 2}, {11, 11, 3}, {12, 12, 3},
      {69, 11, 3}, {14, 14, 4},  {78, 14, 4}, {13, 13, 5}, {97, 13, 5}, {93, 93, 6}, {90, 13, 6},
      {20, 20, 7}, {105, 17, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaseRoadClass(c.code), c.base) << c.code;
    if (c.code <= 100) EXPECT_EQ(RoadClassIndex(c.code), c.index) << c.code;
  }
}

TEST_F(RouteTest, TurnAnglesAreRightPositive) {
  // At (0, 0) coming from the south (0, -100).
  struct Case {
    MapUnit x, y;
    double lo, hi;
  };
  const Case cases[] = {
      {0, 100, -2, 2},      // straight on
      {100, 0, 88, 92},     // right
      {-100, 0, -92, -88},  // left
      {58, 100, 25, 35},    // bear right about 30 degrees
  };
  for (const Case& c : cases) {
    const double a = TurnAngle(0, 0, 0, -100, c.x, c.y);
    EXPECT_GE(a, c.lo) << c.x << "," << c.y;
    EXPECT_LE(a, c.hi) << c.x << "," << c.y;
  }
  TRouteNode n;
  EXPECT_EQ(NodeTurnAngle(&n, nullptr, &n), 0);
  // The nearest node: the lowest number wins a tie.
  graph().AddRouteEdge(10, 0, -10, 0, RcStreet, 0, 1);
  EXPECT_EQ(NearestRouteNode(routeNodes(), 0, 0)->X, 10);
}

TEST_F(RouteTest, ExtraShapeCutsARoadIntoItsPiecesAndLongShapesStayWhole) {
  takeAllNear();
  std::vector<std::pair<int32_t, int32_t>> zigzag;
  for (int i = 0; i < 1000; ++i) zigzag.emplace_back(i * 10, (i % 2) * 10);
  const int index = loadRoads("shape.vjk", {{"BENT RD", 78, {{0, 0}, {300, 400}, {600, 400}}},
                                            {"LONG WAY", 55, zigzag}});
  ASSERT_GT(index, 0);
  ASSERT_TRUE(graph().ScanMapFileRoads(index, false));
  // Three points: two edges whose lengths sum to the record's (5 + 3 miles, in hundredths).
  const TRouteEdge* a = edgeTo(at(0, 0), at(300, 400));
  const TRouteEdge* b = edgeTo(at(300, 400), at(600, 400));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Length + b->Length, 800);
  EXPECT_EQ(a->ClassCode, RcStreet);
  // A thousand points: one edge from the first to the last with the whole length.
  const TRouteEdge* whole = edgeTo(at(0, 0), at(9990, 10));
  ASSERT_NE(whole, nullptr);
  EXPECT_NEAR(whole->Length, 999 * std::hypot(10.0, 10.0), 1.0);
  EXPECT_EQ(at(10, 10), nullptr);
  // Without Extra Shape the bent road is one edge too.
  graph().ResetRouteMemory();
  takeAllNear();
  routeSettings().UseExtraShape = false;
  ASSERT_TRUE(graph().ScanMapFileRoads(index, false));
  ASSERT_NE(edgeTo(at(0, 0), at(600, 400)), nullptr);
  EXPECT_EQ(edgeTo(at(0, 0), at(600, 400))->Length, 800);
}

TEST_F(RouteTest, CollinearStreetPointsArePurgedButInterstatesAndRampsKeepThem) {
  takeAllNear();
  const int index = loadRoads("purge.vjk", {{"STRAIGHT ST", 78, {{0, 0}, {100, 2}, {200, -2}, {300, 0}}},
                                            {"BENT ST", 78, {{0, 500}, {100, 505}, {200, 500}}},
                                            {"", 93, {{0, 900}, {100, 901}, {200, 900}}}});
  ASSERT_GT(index, 0);
  ASSERT_TRUE(graph().ScanMapFileRoads(index, false));
  EXPECT_NE(edgeTo(at(0, 0), at(300, 0)), nullptr);  // within 4 units of the line: purged
  EXPECT_EQ(at(100, 2), nullptr);
  EXPECT_NE(at(100, 505), nullptr);                   // 5 units off: kept
  EXPECT_NE(at(100, 901), nullptr);                   // a ramp keeps its shape
  EXPECT_EQ(graph().counters().purged, 2);
  EXPECT_EQ(graph().counters().pointsRead, 10);
}

TEST_F(RouteTest, AnIRoadOfAnotherClassRoutesAsAnInterstateAndTheMapKeepsItsCode) {
  takeAllNear();
  const int index = loadRoads("i55.vjk", {{"I-55", 45, {{0, 0}, {1000, 0}}}, {"FRONTAGE I-55", 78, {{0, 10}, {1000, 10}}}},
                              "NORTHGATE:12");
  ASSERT_GT(index, 0);
  ASSERT_TRUE(graph().ScanMapFileRoads(index, false));
  const TRouteEdge* e = edgeTo(at(0, 0), at(1000, 0));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->ClassCode, RcInterstate);
  EXPECT_EQ(graph().names().text(e->NameIndex), "I-55\tNORTHGATE");  // the label up to its ":"
  EXPECT_EQ(edgeTo(at(0, 10), at(1000, 10))->ClassCode, RcStreet);   // "I-" only at the start
  // The loaded record still has its own code: the map drawn from it does not change.
  auto& records = mapengine::engine().records;
  mapengine::mapFiles().SelectMapFile(index);
  int codes45 = 0;
  for (int32_t id = 1; id <= records.RecordLastId; ++id) {
    const auto* r = static_cast<const uint8_t*>(records.RecordById(id));
    if (r && (r[0] & 0x9F) == 13 && r[1] == 45) ++codes45;
  }
  EXPECT_EQ(codes45, 1);
}

TEST_F(RouteTest, DetailModeTakesRoadsNearEitherEndAndCorridorModeByTheRaster) {
  const int index = loadRoads("take.vjk", {{"NEAR A", 78, {{0, 0}, {100, 0}}},
                                           {"NEAR B", 78, {{5000, 0}, {5100, 0}}},
                                           {"FAR", 78, {{2500, 0}, {2600, 0}}},
                                           {"EDGE", 78, {{940, 0}, {1060, 0}}}});  // midpoint exactly on the span
  auto& g = graph();
  flatScale();
  g.firstX = 0;
  g.firstY = 0;
  g.secondX = 5000;
  g.secondY = 0;
  g.detailSpanX = g.detailSpanY = 1000;
  ASSERT_TRUE(g.ScanMapFileRoads(index, false));
  EXPECT_NE(at(100, 0), nullptr);
  EXPECT_NE(at(5100, 0), nullptr);
  EXPECT_EQ(at(2600, 0), nullptr);
  EXPECT_EQ(at(1060, 0), nullptr);  // strictly inside only
  g.ResetRouteMemory();
  flatScale();
  g.onCorridor = [](MapUnit x, MapUnit) { return x >= 2500 && x <= 2550; };
  ASSERT_TRUE(g.ScanMapFileRoads(index, true));
  EXPECT_EQ(routeNodes().RouteNodeCount(), 2);  // only the road with an end on the raster
  EXPECT_NE(at(2600, 0), nullptr);
  // While the highway archive is scanned every record is taken and interstates become class 8.
  g.ResetRouteMemory();
  const int hw = loadRoads("hw.vjk", {{"I-5", 55, {{0, 0}, {9000, 0}}}});
  g.highwayScan = true;
  ASSERT_TRUE(g.ScanMapFileRoads(hw, true));
  g.highwayScan = false;
  EXPECT_EQ(edgeTo(at(0, 0), at(9000, 0))->ClassCode, RcHighwayInterstate);
}

TEST_F(RouteTest, RampsBranchingRightStayAndLeftBranchesAreMarked) {
  // An interstate from the south through (0, 0) to the north; a ramp 30 degrees to the right of
  // the northbound lanes, and one off to the west, left of both directions.
  auto& g = graph();
  g.AddRouteEdge(0, -1000, 0, 0, RcInterstate, 0, 10);
  g.AddRouteEdge(0, 0, 0, 1000, RcInterstate, 0, 10);
  g.AddRouteEdge(0, 0, 500, 866, RcRamp, 0, 10);
  g.AddRouteEdge(0, 0, -1000, 0, RcRamp, 0, 10);
  g.MarkRampTransitions();
  TRouteNode* o = at(0, 0);
  EXPECT_FALSE(edgeTo(o, at(500, 866))->ClassCode & kRejectedBit);
  EXPECT_TRUE(edgeTo(o, at(-1000, 0))->ClassCode & kRejectedBit);
  // Driven towards the node, the west ramp joins at a right angle or against the traffic: marked.
  EXPECT_TRUE(edgeTo(at(-1000, 0), o)->ClassCode & kRejectedBit);
  // The interstate itself is never marked; a node with one interstate edge is skipped.
  for (const TRouteEdge* e : edgesOf(o))
    if ((e->ClassCode & 0x7F) == RcInterstate) EXPECT_FALSE(e->ClassCode & kRejectedBit);
}

TEST_F(RouteTest, AnAtGradeCrossingOfAnInterstateIsSplit) {
  auto& g = graph();
  g.AddRouteEdge(0, -1000, 0, 0, RcInterstate, 0, 10);
  g.AddRouteEdge(0, 0, 0, 1000, RcInterstate, 0, 10);
  g.AddRouteEdge(-1000, 0, 0, 0, RcStreet, 0, 10);
  g.AddRouteEdge(0, 0, 1000, 0, RcStreet, 0, 10);
  // A single interstate edge meeting streets is no crossing.
  g.AddRouteEdge(0, 5000, 0, 6000, RcInterstate, 0, 10);
  g.AddRouteEdge(-1000, 5000, 0, 5000, RcStreet, 0, 10);
  g.AddRouteEdge(0, 5000, 1000, 5000, RcStreet, 0, 10);
  const int32_t before = routeNodes().RouteNodeCount();
  g.SplitInterstateCrossings();
  ASSERT_EQ(routeNodes().RouteNodeCount(), before + 1);
  TRouteNode* o = at(0, 0);
  TRouteNode* twin = routeNodes().RouteNodeAt(before + 1);
  EXPECT_EQ(twin->X, 2);
  EXPECT_EQ(twin->Y, 2);
  EXPECT_EQ(twin->Split, 1);
  for (const TRouteEdge* e : edgesOf(o)) EXPECT_EQ(e->ClassCode, RcInterstate);
  EXPECT_EQ(edgesOf(o).size(), 2u);
  EXPECT_EQ(edgesOf(twin).size(), 2u);
  for (MapUnit x : {-1000, 1000}) {
    EXPECT_EQ(edgeTo(at(x, 0), o), nullptr);
    EXPECT_NE(edgeTo(at(x, 0), twin), nullptr);
  }
  EXPECT_EQ(routeNodes().FindNodeNear(2, 2, 0), twin);  // found by scan, never by the index
}

// Every street tile a brute-force walk of the detail box finds is listed, also along the
// cells' upper edges (where a rounded row would name the cell above).
TEST_F(RouteTest, CountyTilesCoverTheDetailBox) {
  RouteCorridor& c = routeCorridor();
  std::mt19937 rng(3);
  std::uniform_int_distribution<int32_t> xs(-1950000, -1800000), ys(520000, 640000);
  for (int round = 0; round < 40; ++round) {
    const MapUnit x = xs(rng), y = ys(rng);
    graph().detailSpanX = 2870;
    graph().detailSpanY = 2262;
    c.ClearCountyTiles();
    ASSERT_TRUE(c.AddCountyTilesNear(x, y));
    const std::set<std::string> listed(c.countyTiles().begin(), c.countyTiles().end());
    for (int fips = 1; fips <= 56; ++fips) {
      for (int i = 0; i <= 24; ++i) {
        for (int k = 0; k <= 24; ++k) {
          const int64_t px = x - 2870 + 2 * 2870 * i / 24, py = y - 2262 + 2 * 2262 * k / 24;
          if (!mapengine::StateListHasPoint(fips, MapUnit(px), MapUnit(py))) continue;
          const int32_t col = int32_t((px + mapengine::kGridOriginX) / mapengine::kCellY);
          const int32_t row = int32_t(py / mapengine::kCellY);
          ASSERT_TRUE(listed.count(RouteCorridor::CountyTileName(col, row, 0, fips)))
              << RouteCorridor::CountyTileName(col, row, 0, fips) << " for " << px << "," << py;
          for (int q = 1; q <= 4; ++q) {
            MapUnit x1, y1, x2, y2;
            RouteCorridor::CountyTileBounds(col, row, q, x1, y1, x2, y2);
            if (px >= x1 && px <= x2 && py >= y1 && py <= y2)
              ASSERT_TRUE(listed.count(RouteCorridor::CountyTileName(col, row, q, fips)));
          }
        }
      }
    }
  }
  EXPECT_EQ(RouteCorridor::CountyTileName(1, 75, 3, 6), "Y0123306");
}

// Every highway tile that the route passes through is a corridor tile.
TEST_F(RouteTest, CorridorTilesCoverTheRoute) {
  RouteCorridor& c = routeCorridor();
  std::mt19937 rng(5);
  std::uniform_int_distribution<int32_t> step(-40000, 40000);
  for (int round = 0; round < 12; ++round) {
    MapUnit x = -1900000, y = 600000;
    std::vector<TRouteNode> nodes(6);
    std::vector<RoutePathStep> path;
    for (TRouteNode& n : nodes) {
      n.X = x;
      n.Y = y;
      path.push_back({&n, 0, 0, 0});
      x += step(rng);
      y += step(rng);
    }
    graph().bandSpanX = 7170;
    graph().bandSpanY = 5655;
    c.clearTiles();
    ASSERT_TRUE(c.CollectRoutePoints(path, 0, 0, 0, 0));
    ASSERT_TRUE(c.SampleCorridor());
    const std::set<std::string> listed(c.corridorTiles().begin(), c.corridorTiles().end());
    for (size_t i = 1; i < nodes.size(); ++i) {
      for (double t = 0; t <= 1; t += 0.01) {
        const double px = nodes[i - 1].X + t * (nodes[i].X - nodes[i - 1].X);
        const double py = nodes[i - 1].Y + t * (nodes[i].Y - nodes[i - 1].Y);
        EXPECT_TRUE(c.OnCorridor(MapUnit(px), MapUnit(py)));
        const int32_t col = int32_t((px + mapengine::kGridOriginX) / mapengine::kCellG);
        const int32_t row = int32_t((py + mapengine::kHighwayGridShiftY) / mapengine::kCellG);
        ASSERT_TRUE(listed.count(RouteCorridor::CorridorTileName(col, row))) << px << "," << py;
      }
    }
  }
}

TEST_F(RouteTest, FullTablesEndTheBuildWithAReason) {
  auto& g = graph();
  routeNodes().setCapacity(3);
  EXPECT_TRUE(g.AddRouteEdge(0, 0, 10, 0, RcStreet, 0, 10));
  EXPECT_FALSE(g.AddRouteEdge(20, 0, 30, 0, RcStreet, 0, 10));
  EXPECT_EQ(g.failure.reason, "The route node store is full.");
  EXPECT_FALSE(g.AddRouteEdge(0, 0, 10, 0, RcRoad, 0, 10));  // nothing more once stopped
  routeNodes().setCapacity(RouteNodeStore::kMaxBlocks * RouteNodeStore::kBlockNodes);
  g.ResetRouteMemory();
  g.pages().setMaxPages(1);
  bool ok = true;
  for (int i = 0; i < 2000 && ok; ++i) ok = g.AddRouteEdge(i, 0, i + 1, 0, RcStreet, 0, 1);
  EXPECT_FALSE(ok);
  EXPECT_EQ(g.failure.reason, "The routing memory is full.");
  g.pages().setMaxPages(RoadGraph::kDefaultPages);
  // The corridor's tile list.
  RouteCorridor& c = routeCorridor();
  c.clearTiles();
  for (int i = 0; i < RoadGraph::kMaxTiles; ++i) ASSERT_TRUE(c.AddCorridorTile("T" + std::to_string(i)));
  EXPECT_TRUE(c.AddCorridorTile("T7"));  // a listed name is no new entry
  EXPECT_FALSE(c.AddCorridorTile("ONE MORE"));
  EXPECT_EQ(c.corridorTiles().size(), size_t(RoadGraph::kMaxTiles));
}
