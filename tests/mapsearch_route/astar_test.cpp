#include <fstream>
#include <sstream>

#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/search/directions.h"
#include "routefixture.h"

using namespace mapsearch;
using mapengine::MapUnit;

namespace {

TRouteNode* at(MapUnit x, MapUnit y) { return routeNodes().FindNodeNear(x, y, 0); }

// The path's nodes as "x,y" texts.
std::vector<std::string> pathPoints(const std::vector<RoutePathStep>& path) {
  std::vector<std::string> out;
  for (const RoutePathStep& s : path) out.push_back(std::to_string(s.node->X) + "," + std::to_string(s.node->Y));
  return out;
}

bool passes(const std::vector<RoutePathStep>& path, MapUnit x, MapUnit y) {
  for (const RoutePathStep& s : path)
    if (s.node->X == x && s.node->Y == y) return true;
  return false;
}

}  // namespace

// The cost of one road piece of 100 by route type, from (0, 0) to the goal with no turn before.
TEST_F(RouteTest, EdgeCostsOfTheFiveRouteTypes) {
  struct Case {
    uint8_t type;
    int32_t code;
    int64_t cost;
  };
  const Case cases[] = {
      {4, RcInterstate, 100},
      {1, RcInterstate, 107},  // round(100 x (70 - 65) / 70 + 100)
      {1, RcStreet, 150},      // round(100 x (70 - 35) / 70 + 100)
      {0, RcInterstate, 144},  // round(round(100 x 1.2) x (1 + 0.1 x 2)): no turn yet, goal ahead
      {2, RcInterstate, 102},  // round(1 x 10) + 6500 div 70
      {3, RcInterstate, 61},   // round(1 x 5) + 6500 div (65 + 50)
      {3, RcStreet, 105},      // 5 + 6500 div (35 + 10 x 3)
  };
  for (const Case& c : cases) {
    graph().ResetRouteMemory();
    flatScale();
    search().Vmax = 70;
    routeSettings().RouteType = c.type;
    graph().AddRouteEdge(0, 0, 100, 0, c.code, 0, 100);
    search().AStarSearch(at(0, 0), at(100, 0));
    EXPECT_EQ(at(100, 0)->Key, c.cost) << int(c.type) << " " << c.code;
    EXPECT_EQ(at(100, 0)->State, NodeState::Settled);
  }
}

TEST_F(RouteTest, ShortestFindsTheShorterOfTwoWaysAndThePathKeepsTheRoadTaken) {
  flatScale();
  routeSettings().RouteType = 4;
  auto& g = graph();
  const int32_t longRd = g.RoadNameIndex("LONG RD\t"), shortRd = g.RoadNameIndex("SHORT RD\t");
  // Two roads between the same two nodes: the long one arrives first in both lists.
  g.AddRouteEdge(0, 0, 100, 0, RcStreet, longRd, 500);
  g.AddRouteEdge(0, 0, 100, 0, RcRoad, shortRd, 100);
  g.AddRouteEdge(100, 0, 200, 0, RcStreet, longRd, 100);
  search().AStarSearch(at(0, 0), at(200, 0));
  search().BuildRoutePath(at(200, 0));
  const auto& path = search().path();
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[0].node, at(0, 0));
  EXPECT_EQ(path[0].Length, 0);
  EXPECT_EQ(path[1].NameIndex, shortRd);
  EXPECT_EQ(path[1].Length, 100);
  EXPECT_EQ(path[1].ClassCode, RcRoad);
  EXPECT_EQ(at(200, 0)->Key, 200);
}

TEST_F(RouteTest, CostsBeyondThirtyOneBitsStayRight) {
  flatScale();
  routeSettings().RouteType = 4;
  graph().AddRouteEdge(0, 0, 100, 0, RcStreet, 0, 2000000000);
  graph().AddRouteEdge(100, 0, 200, 0, RcStreet, 0, 2000000000);
  graph().AddRouteEdge(200, 0, 300, 0, RcStreet, 0, 2000000000);
  search().AStarSearch(at(0, 0), at(300, 0));
  EXPECT_EQ(at(300, 0)->Key, 6000000000LL);
  search().BuildRoutePath(at(300, 0));
  EXPECT_EQ(search().path().size(), 4u);
}

TEST_F(RouteTest, TheOpenListHasNoLimit) {
  // A star of 12000 spokes: all open at once; the goal hangs off the last spoke.
  flatScale();
  routeSettings().RouteType = 4;
  auto& g = graph();
  TRouteNode* hub = routeNodes().FindOrInsertNode(0, 0);
  for (int i = 1; i <= 12000; ++i) {
    TRouteNode* spoke = routeNodes().FindOrInsertNode(i, 50000);
    ASSERT_TRUE(g.AddEdgeTo(100000, RcStreet, 0, hub, spoke));
    ASSERT_TRUE(g.AddEdgeTo(100000, RcStreet, 0, spoke, hub));
  }
  g.AddRouteEdge(12000, 50000, 12000, 50001, RcStreet, 0, 1);
  search().AStarSearch(hub, at(12000, 50001));
  EXPECT_GT(search().openHighWater, 10000u);
  search().BuildRoutePath(at(12000, 50001));
  EXPECT_EQ(search().path().size(), 3u);
}

TEST_F(RouteTest, StartAndFinishAtOneNodeIsARouteOfNoLength) {
  flatScale();
  graph().AddRouteEdge(0, 0, 100, 0, RcStreet, graph().RoadNameIndex("MAIN ST\t"), 100);
  search().AStarSearch(at(0, 0), at(0, 0));
  EXPECT_TRUE(search().sameNode);
  search().BuildRoutePath(at(0, 0));
  ASSERT_EQ(search().path().size(), 1u);
  BuildDirections(search().path(), DirectionSwitches{});
  ASSERT_EQ(window.rows.size(), 2u);
  EXPECT_EQ(window.rows[0], "1\t\tStart\t\t0\t0\t\t\t0.00000,0.00000\t");
  EXPECT_EQ(window.rows[1], "2\t\tFinish\t\t00:00:00\t0.0\t\t\t0.00000,0.00000");
}

// A small interchange: an interstate from the south (0, -2000) to the north (0, 2000) through
// the node O = (0, 0); ramps from O to the right (north-east) and to the left (north-west), each
// ending on a street that runs west to the goal W = (-3000, 800).
class TransitionRules : public RouteTest, public ::testing::WithParamInterface<int> {};

TEST_P(TransitionRules, NoLeftRampWhileARightOneIsOpen) {
  flatScale();
  routeSettings().RouteType = uint8_t(GetParam());
  auto& g = graph();
  g.AddRouteEdge(0, -2000, 0, -1000, RcInterstate, 0, 1000);
  g.AddRouteEdge(0, -1000, 0, 0, RcInterstate, 0, 1000);
  g.AddRouteEdge(0, 0, 0, 2000, RcInterstate, 0, 2000);
  g.AddRouteEdge(0, 0, 400, 800, RcRamp, 0, 894);    // right
  g.AddRouteEdge(0, 0, -400, 800, RcRamp, 0, 894);   // left: shorter to the goal
  g.AddRouteEdge(400, 800, -400, 800, RcStreet, 0, 800);
  g.AddRouteEdge(-400, 800, -3000, 800, RcStreet, 0, 2600);
  search().AStarSearch(at(0, -2000), at(-3000, 800));
  search().BuildRoutePath(at(-3000, 800));
  const auto pts = pathPoints(search().path());
  ASSERT_FALSE(pts.empty());
  EXPECT_TRUE(passes(search().path(), 400, 800)) << ::testing::PrintToString(pts);
}

TEST_P(TransitionRules, NoTurnFromAnInterstateOntoASplitCrossing) {
  flatScale();
  routeSettings().RouteType = uint8_t(GetParam());
  auto& g = graph();
  // The street crosses the interstate at grade at O; the legal way off is a ramp further north.
  g.AddRouteEdge(0, -2000, 0, 0, RcInterstate, 0, 2000);
  g.AddRouteEdge(0, 0, 0, 2000, RcInterstate, 0, 2000);
  g.AddRouteEdge(0, 2000, 0, 4000, RcInterstate, 0, 2000);
  g.AddRouteEdge(-2000, 0, 0, 0, RcStreet, 0, 2000);
  g.AddRouteEdge(0, 0, 2000, 0, RcStreet, 0, 2000);
  g.AddRouteEdge(0, 2000, 600, 2600, RcRamp, 0, 850);
  g.AddRouteEdge(600, 2600, 2000, 2600, RcStreet, 0, 1400);
  g.AddRouteEdge(2000, 2600, 2000, 0, RcStreet, 0, 2600);
  g.SplitInterstateCrossings();
  search().AStarSearch(at(0, -2000), at(2000, 0));
  search().BuildRoutePath(at(2000, 0));
  ASSERT_FALSE(search().path().empty());
  EXPECT_TRUE(passes(search().path(), 600, 2600)) << ::testing::PrintToString(pathPoints(search().path()));
  for (const RoutePathStep& s : search().path()) EXPECT_EQ(s.node->Split, 0);
}

TEST_P(TransitionRules, ADeadEndInterstateIsLeftInTheSecondPass) {
  flatScale();
  routeSettings().RouteType = uint8_t(GetParam());
  routeSettings().DumpRouteSteps = true;
  search().dumpFile = true;
  search().dumpPath = (dir / "PATH.TXT").string();
  auto& g = graph();
  g.AddRouteEdge(0, -2000, 0, 0, RcInterstate, 0, 2000);
  g.AddRouteEdge(0, 0, -1500, 100, RcStreet, 0, 1500);  // local roads only at the end
  g.AddRouteEdge(0, 0, 1500, 100, RcStreet, 0, 1500);
  search().AStarSearch(at(0, -2000), at(1500, 100));
  search().dumpFile = false;
  search().BuildRoutePath(at(1500, 100));
  EXPECT_EQ(search().path().size(), 3u);
  std::ifstream in(dir / "PATH.TXT");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("*2nd"), std::string::npos);
  EXPECT_NE(text.str().find("<Reject"), std::string::npos);
  EXPECT_NE(text.str().find("P:  0,0 L:9"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Types, TransitionRules, ::testing::Values(0, 2, 3, 4));

TEST_F(RouteTest, TheDumpFileIsNeverWrittenThroughALink) {
  flatScale();
  const auto target = dir / "victim.txt";
  std::ofstream(target) << "keep me";
  std::filesystem::create_symlink(target, dir / "PATH.TXT");
  routeSettings().RouteType = 4;
  routeSettings().DumpRouteSteps = true;
  search().dumpFile = true;
  search().dumpPath = (dir / "PATH.TXT").string();
  graph().AddRouteEdge(0, 0, 100, 0, RcStreet, 0, 100);
  search().AStarSearch(at(0, 0), at(100, 0));
  search().dumpFile = false;
  std::ifstream in(target);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep me");
  EXPECT_EQ(at(100, 0)->Key, 100);  // the search itself went on
}
