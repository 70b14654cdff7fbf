// The route search against Boost's A* (with the same straight-line estimate) and Dijkstra on
// square street grids of 10^4 to 10^6 nodes built through AddRouteEdge, corner to corner; and a
// whole calculation across the synthetic city, by the coarse path and by the fallback.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <cmath>
#include <map>
#include <memory>
#include <random>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/search/astar.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/search/routewindow.h"

namespace {

using namespace mapsearch;

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, int64_t>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

constexpr MapUnit kSpacing = 100;  // map units between grid lines: one mile at 0.01 mile per unit

struct Grid {
  explicit Grid(size_t n) : bgl(n) {}
  int side = 0;
  Graph bgl;
  std::vector<std::pair<MapUnit, MapUnit>> at;  // node positions by number - 1
};

// The road graph of the process holds one grid at a time; Boost's copy is kept per size.
Grid& grid(int side) {
  static std::map<int, std::unique_ptr<Grid>> grids;
  static int built = 0;
  auto& g = grids[side];
  RoadGraph& rg = roadGraph();
  if (!g || built != side) {
    routeSettings() = RouteSettings();
    routeSettings().RouteType = 4;
    rg.ResetRouteMemory();
    rg.sx = rg.sy = 0.01;
    std::mt19937 rng{static_cast<uint32_t>(side)};
    std::uniform_int_distribution<int32_t> extra(0, 60);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const MapUnit px = x * kSpacing, py = y * kSpacing;
        if (x + 1 < side) rg.AddRouteEdge(px, py, px + kSpacing, py, RcStreet, 0, 100 + extra(rng));
        if (y + 1 < side) rg.AddRouteEdge(px, py, px, py + kSpacing, RcStreet, 0, 100 + extra(rng));
      }
    built = side;
    if (!g) {
      const RouteNodeStore& nodes = routeNodes();
      g = std::make_unique<Grid>(size_t(nodes.RouteNodeCount()));
      g->side = side;
      for (int32_t n = 1; n <= nodes.RouteNodeCount(); ++n) {
        const TRouteNode* node = nodes.RouteNodeAt(n);
        g->at.emplace_back(node->X, node->Y);
        for (const TRouteEdge* e = node->FirstEdge; e; e = e->Next)
          boost::add_edge(Vertex(n - 1), Vertex(e->Target->Number - 1), int64_t(e->Length), g->bgl);
      }
    }
  }
  return *g;
}

TRouteNode* nodeAt(MapUnit x, MapUnit y) { return routeNodes().FindNodeNear(x, y, 0); }

// The search's own estimate: the straight distance in hundredths of a mile, rounded.
class Estimate : public boost::astar_heuristic<Graph, int64_t> {
 public:
  Estimate(const Grid& g, Vertex goal) : g_(&g), gx_(g.at[goal].first), gy_(g.at[goal].second) {}
  int64_t operator()(Vertex v) const {
    const double dx = (double(g_->at[v].first) - gx_) * 0.01, dy = (double(g_->at[v].second) - gy_) * 0.01;
    return int64_t(std::nearbyint(std::sqrt(dx * dx + dy * dy) * 100));
  }

 private:
  const Grid* g_;
  double gx_, gy_;
};

struct FoundGoal {};
class StopAtGoal : public boost::default_astar_visitor {
 public:
  explicit StopAtGoal(Vertex goal) : goal_(goal) {}
  void examine_vertex(Vertex v, const Graph&) const {
    if (v == goal_) throw FoundGoal{};
  }

 private:
  Vertex goal_;
};

int64_t routeCost(int side) {
  grid(side);
  TRouteNode* from = nodeAt(0, 0);
  TRouteNode* to = nodeAt((side - 1) * kSpacing, (side - 1) * kSpacing);
  routeSearch().AStarSearch(from, to);
  return to->Key;
}

void BM_RouteAStarSearch(benchmark::State& state) {
  const int side = int(state.range(0));
  grid(side);
  TRouteNode* from = nodeAt(0, 0);
  TRouteNode* to = nodeAt((side - 1) * kSpacing, (side - 1) * kSpacing);
  int64_t cost = 0;
  for (auto _ : state) {
    routeSearch().AStarSearch(from, to);
    benchmark::DoNotOptimize(cost = to->Key);
  }
  state.counters["nodes"] = double(side) * side;
  state.counters["cost"] = double(cost);
}

void BM_BoostAStarSearch(benchmark::State& state) {
  const int side = int(state.range(0));
  Grid& g = grid(side);
  const Vertex start = Vertex(nodeAt(0, 0)->Number - 1);
  const Vertex goal = Vertex(nodeAt((side - 1) * kSpacing, (side - 1) * kSpacing)->Number - 1);
  std::vector<int64_t> dist(boost::num_vertices(g.bgl)), rank(boost::num_vertices(g.bgl));
  std::vector<Vertex> pred(boost::num_vertices(g.bgl));
  const auto index = boost::get(boost::vertex_index, g.bgl);
  for (auto _ : state) {
    try {
      boost::astar_search(g.bgl, start, Estimate(g, goal),
                          boost::visitor(StopAtGoal(goal))
                              .distance_map(boost::make_iterator_property_map(dist.begin(), index))
                              .rank_map(boost::make_iterator_property_map(rank.begin(), index))
                              .predecessor_map(boost::make_iterator_property_map(pred.begin(), index))
                              .distance_inf(INT64_MAX));
    } catch (const FoundGoal&) {
    }
    benchmark::DoNotOptimize(dist[goal]);
  }
  const int64_t ours = routeCost(side);
  if (ours != dist[goal]) state.SkipWithError("the costs differ");
  state.counters["cost"] = double(dist[goal]);
}

void BM_BoostDijkstra(benchmark::State& state) {
  const int side = int(state.range(0));
  Grid& g = grid(side);
  const Vertex start = Vertex(nodeAt(0, 0)->Number - 1);
  const Vertex goal = Vertex(nodeAt((side - 1) * kSpacing, (side - 1) * kSpacing)->Number - 1);
  std::vector<int64_t> dist(boost::num_vertices(g.bgl));
  const auto index = boost::get(boost::vertex_index, g.bgl);
  for (auto _ : state) {
    boost::dijkstra_shortest_paths(
        g.bgl, start, boost::distance_map(boost::make_iterator_property_map(dist.begin(), index)).distance_inf(INT64_MAX));
    benchmark::DoNotOptimize(dist[goal]);
  }
  if (routeCost(side) != dist[goal]) state.SkipWithError("the costs differ");
  state.counters["cost"] = double(dist[goal]);
}

// Each size's three searches run one after the other, so that one grid is built once.
BENCHMARK(BM_RouteAStarSearch)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostAStarSearch)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostDijkstra)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteAStarSearch)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostAStarSearch)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostDijkstra)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteAStarSearch)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostAStarSearch)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostDijkstra)->Arg(1000)->Unit(benchmark::kMillisecond);

// The report lines of a calculation, to tell which path it took.
class ReportWindow : public RouteWindow {
 public:
  void routeReport(std::string_view line) override {
    if (line.starts_with("Cstart:")) coarse = true;
  }
  void routeStatus(std::string_view, std::string_view) override {}
  void dialogStatus(std::string_view, uint32_t) override {}
  void tickProgress(std::string_view) override {}
  void clearDirections() override {}
  void addDirectionsRow(std::string_view) override {}
  bool coarse = false;
};

// A whole calculation across the synthetic city: highway archive, corridor, street tiles, passes
// and the search. On the city's own data the corridor's highway pieces give the coarse nodes and
// the street tiles run from each end to its coarse node (the coarse path); on the same city with
// whole highways no piece ends in the corridor and the street tiles lie around both ends (the
// fallback).
void routeAcrossTheCity(benchmark::State& state, const std::string& folder, bool wantCoarse) {
  using namespace mapengine;
  Engine& e = engine();
  e.stop();
  RegisterRoutingUnit();
  ResetConfigSettings();
  mapFiles().clear();
  e.start();
  e.DataDir = folder + "/";
  InitViewDefaults();
  StartupLoad();
  if (!ReadConfigFile(folder + "/Geodrel40.cfg")) {
    state.SkipWithError("no synthetic data folder");
    return;
  }
  routeSettings().RouteType = 1;
  routeState().userRoadPath = folder + "/no-user-roads.rte";
  ReportWindow window;
  setRouteWindow(&window);
  for (auto _ : state) {
    window.coarse = false;
    RouteCalculation(-1904000 + 45 * 106, 588800 + 45 * 87, -1904000 + 3 * 106, 588800 + 3 * 87, RT_Spots | RT_NoMessage);
    if (!routeState().RouteSucceeded) state.SkipWithError("no route");
    if (window.coarse != wantCoarse) state.SkipWithError(wantCoarse ? "the fallback ran" : "the coarse path ran");
  }
  setRouteWindow(nullptr);
  state.counters["nodes"] = double(routeNodes().RouteNodeCount());
  state.counters["tiles"] = double(roadGraph().counters().tiles);
  mapFiles().clear();
  e.stop();
}

void BM_RouteCalculationCoarsePath(benchmark::State& state) { routeAcrossTheCity(state, SYNTHETIC_DIR, true); }
void BM_RouteCalculationFallback(benchmark::State& state) {
  routeAcrossTheCity(state, SYNTHETIC_WHOLE_HIGHWAYS_DIR, false);
}
BENCHMARK(BM_RouteCalculationCoarsePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteCalculationFallback)->Unit(benchmark::kMillisecond);

}  // namespace
