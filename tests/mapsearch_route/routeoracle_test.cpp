// The search against Boost's Dijkstra on the graph that a calculation built (on the synthetic city
// the coarse path's: highway pieces of the corridor and the street tiles around both ends):
// exported edge by edge (rejected transitions left out), for "Shortest" with the length and for
// "Fastest" with the type's own edge cost.
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <algorithm>
#include <cmath>
#include <random>

#include "mapcontrol/search/directions.h"
#include "routefixture.h"

using namespace mapsearch;
using mapengine::MapUnit;

namespace {

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, int64_t>>;

int64_t costOf(const TRouteEdge* e, uint8_t type, double vmax) {
  if (type == 4) return e->Length;
  const double speed = ClassSpeed(e->ClassCode);
  return int64_t(std::nearbyint(double(e->Length) * ((vmax - speed) / vmax + 1)));
}

Graph exportGraph(uint8_t type, double vmax) {
  const RouteNodeStore& nodes = routeNodes();
  Graph g(size_t(nodes.RouteNodeCount()));
  for (int32_t n = 1; n <= nodes.RouteNodeCount(); ++n)
    for (const TRouteEdge* e = nodes.RouteNodeAt(n)->FirstEdge; e; e = e->Next)
      if (!(e->ClassCode & kRejectedBit)) boost::add_edge(size_t(n - 1), size_t(e->Target->Number - 1), costOf(e, type, vmax), g);
  return g;
}

struct OracleResult {
  int pairs = 0, reachable = 0, exact = 0, comparable = 0;
};

enum Kind { KInterstate, KRamp, KOther };
Kind kindOf(int32_t code) {
  const int32_t base = BaseRoadClass(code & 0x7F);
  return base == RcInterstate ? KInterstate : base == RcRamp ? KRamp : KOther;
}

// Whether a path of the unrestricted graph keeps the search's first-pass transition rules at every
// node: interstate to ramp only as a right turn of at most 80 degrees, ramp to interstate only as
// a right turn below 80, never straight between an interstate and another road.
bool keepsTransitionRules(const std::vector<const TRouteNode*>& nodes, const std::vector<const TRouteEdge*>& edges) {
  for (size_t i = 1; i < edges.size(); ++i) {
    const Kind v = kindOf(edges[i - 1]->ClassCode), k = kindOf(edges[i]->ClassCode);
    if (v == k || (v != KInterstate && k != KInterstate)) continue;
    const double a = NodeTurnAngle(nodes[i], nodes[i - 1], nodes[i + 1]);
    if (v == KInterstate && k == KRamp && a >= 0 && a <= 80) continue;
    if (v == KRamp && k == KInterstate && a > 0 && a < 80) continue;
    return false;
  }
  return true;
}

// 1000 random pairs (40 origins x 25 goals).
void compare(uint8_t type, OracleResult& r) {
  RouteSearch& search = routeSearch();
  routeSettings().RouteType = type;
  const double vmax = search.Vmax;
  const Graph g = exportGraph(type, vmax);
  const int32_t count = routeNodes().RouteNodeCount();
  std::mt19937 rng(11 + type);
  std::uniform_int_distribution<int32_t> pick(1, count);
  for (int o = 0; o < 40; ++o) {
    const int32_t origin = pick(rng);
    std::vector<int64_t> dist(static_cast<size_t>(count), 0);
    std::vector<size_t> pred(static_cast<size_t>(count), 0);
    const auto index = boost::get(boost::vertex_index, g);
    boost::dijkstra_shortest_paths(g, size_t(origin - 1),
                                   boost::distance_map(boost::make_iterator_property_map(dist.begin(), index))
                                       .predecessor_map(boost::make_iterator_property_map(pred.begin(), index))
                                       .distance_inf(INT64_MAX));
    for (int k = 0; k < 25; ++k) {
      const int32_t goal = pick(rng);
      ++r.pairs;
      TRouteNode* O = routeNodes().RouteNodeAt(origin);
      TRouteNode* G = routeNodes().RouteNodeAt(goal);
      search.AStarSearch(O, G);
      search.BuildRoutePath(G);
      const auto& path = search.path();
      const bool found = G->State == NodeState::Settled;
      if (dist[size_t(goal - 1)] == INT64_MAX) {
        EXPECT_FALSE(found && origin != goal) << origin << "->" << goal;
        continue;
      }
      ++r.reachable;
      ASSERT_TRUE(found) << origin << "->" << goal;
      // The path is valid: from the origin to the goal along edges of the graph, and its cost is
      // what the search settled the goal at.
      ASSERT_FALSE(path.empty());
      EXPECT_EQ(path.front().node, O);
      EXPECT_EQ(path.back().node, G);
      int64_t cost = 0;
      for (size_t i = 1; i < path.size(); ++i) {
        const TRouteEdge* used = nullptr;
        for (const TRouteEdge* e = path[i - 1].node->FirstEdge; e; e = e->Next)
          if (e->Target == path[i].node && e->Length == path[i].Length && e->ClassCode == path[i].ClassCode &&
              e->NameIndex == path[i].NameIndex)
            used = e;
        ASSERT_NE(used, nullptr) << "step " << i << " of " << origin << "->" << goal;
        EXPECT_FALSE(used->ClassCode & kRejectedBit);
        cost += costOf(used, type, vmax);
      }
      EXPECT_EQ(cost, G->Key);
      // Never cheaper than the optimum; dearer only by the rounding of the straight-line estimate,
      // at most one hundredth of a mile for each edge of the path.
      const int64_t best = dist[size_t(goal - 1)];
      EXPECT_GE(cost, best) << origin << "->" << goal;
      if (cost == best) ++r.exact;
      // Boost's optimum, node by node with the cheapest edge of each step.
      std::vector<const TRouteNode*> bestNodes{G};
      std::vector<const TRouteEdge*> bestEdges;
      for (size_t v = size_t(goal - 1); v != size_t(origin - 1); v = pred[v]) {
        const TRouteNode* from = routeNodes().RouteNodeAt(int32_t(pred[v]) + 1);
        const TRouteEdge* cheapest = nullptr;
        for (const TRouteEdge* e = from->FirstEdge; e; e = e->Next)
          if (e->Target == bestNodes.back() && !(e->ClassCode & kRejectedBit) &&
              (!cheapest || costOf(e, type, vmax) < costOf(cheapest, type, vmax)))
            cheapest = e;
        bestEdges.insert(bestEdges.begin(), cheapest);
        bestNodes.push_back(from);
      }
      std::reverse(bestNodes.begin(), bestNodes.end());
      // Where the optimum keeps the transition rules, the search finds it, up to the rounding of
      // the straight-line estimate (one hundredth of a mile per edge of the path).
      if (keepsTransitionRules(bestNodes, bestEdges)) {
        ++r.comparable;
        EXPECT_LE(cost, best + int64_t(path.size() - 1)) << origin << "->" << goal;
      }
    }
  }
}

void runOracle(const char* what) {
  for (uint8_t type : {uint8_t(4), uint8_t(1)}) {
    OracleResult r;
    compare(type, r);
    std::printf("%s, %s: %d pairs, %d reachable, %d (%.1f%%) exactly Dijkstra's optimum, %d with an optimum "
                "inside the transition rules\n",
                what, type == 4 ? "Shortest" : "Fastest", r.pairs, r.reachable, r.exact,
                r.reachable ? 100.0 * r.exact / r.reachable : 0.0, r.comparable);
    EXPECT_EQ(r.pairs, 1000);
    EXPECT_GT(r.reachable, 500);
    EXPECT_GT(r.comparable, r.reachable / 2);
  }
}

}  // namespace

TEST_F(RouteTest, SearchMatchesDijkstraOnTheSyntheticCity) {
  loadData(SYNTHETIC_DIR);
  // A calculation across the city builds the graph (interstate, ramps, highways and streets).
  ASSERT_TRUE(RouteCalculation(-1904000 + 45 * 106, 588800 + 45 * 87, -1904000 + 3 * 106, 588800 + 3 * 87,
                               RT_Spots | RT_NoMessage));
  // The graph of the coarse path: the corridor's highway pieces joined to the street tiles around
  // both ends.
  ASSERT_TRUE(window.hasReport("Cstart:"));
  ASSERT_GT(routeNodes().RouteNodeCount(), 1000);
  runOracle("synthetic city");
}

TEST_F(RouteTest, SearchMatchesDijkstraOnWestOakland) {
  const std::string folder = routetest::westOaklandDir();
  if (folder.empty()) GTEST_SKIP() << "no West Oakland extract in the shared data";
  loadData(folder);
  ASSERT_TRUE(RouteCalculation(routetest::units(-122.2987), routetest::units(37.8088), routetest::units(-122.3020),
                               routetest::units(37.8065), RT_Spots | RT_NoMessage));
  ASSERT_GT(routeNodes().RouteNodeCount(), 100);
  runOracle("West Oakland");
}
