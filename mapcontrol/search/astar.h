#pragma once
// The A* search over the road graph: an open list ordered by the estimated total cost (newest
// first among equals), the straight-line heuristic in hundredths of a mile, the interstate and
// ramp transition rules in two passes, the five route types' edge costs, and the route path that
// the search leaves behind.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mapcontrol/search/roadgraph.h"

namespace mapsearch {

// One record of the route path: the node reached and the road piece that ends there. The first
// record holds the start node with name 0 and length 0.
struct RoutePathStep {
  TRouteNode* node = nullptr;
  uint8_t ClassCode = 0;
  int32_t NameIndex = 0;
  int32_t Length = 0;
};

class RouteSearch {
 public:
  explicit RouteSearch(RoadGraph& graph) : graph_(graph) {}

  void AStarSearch(TRouteNode* origin, TRouteNode* goal);
  void BuildRoutePath(TRouteNode* node);
  void ClearRoutePath() { path_.clear(); }
  const std::vector<RoutePathStep>& path() const { return path_; }

  int64_t Heuristic(const TRouteNode* n, const TRouteNode* goal) const {
    if (!goal) return 0;
    const double dx = (double(n->X) - goal->X) * graph_.sx, dy = (double(n->Y) - goal->Y) * graph_.sy;
    return int64_t(__builtin_nearbyint(__builtin_sqrt(dx * dx + dy * dy) * 100));
  }
  // 1 straight on, -1 a U-turn; 0 without a previous node.
  static double TurnCosine(const TRouteNode* at, const TRouteNode* prev, const TRouteNode* next, bool longMode);

  // Set by the calculation.
  double Vmax = 70;   // fastest class speed + 5
  double D0 = 0;      // straight distance of the route in miles (progress)
  int64_t searchMs = 0;
  size_t openHighWater = 0;
  int64_t pops = 0;
  // The goal was the origin: the search succeeds with a route of no length.
  bool sameNode = false;
  TRouteNode* origin() const { return origin_; }

  // The dump file of the search steps (PGR= opens it, "Dump Rte" writes lines).
  bool dumpFile = false;
  std::string dumpPath;  // empty: the per-user cache folder's "PATH.TXT"

 private:
  // An open-list entry: the estimate, the insertion sequence (newest first among equals) and the
  // node's number. A 4-ary heap of these 16-byte entries; an entry whose node has since got a
  // cheaper one (or was settled) is passed over when it comes up.
  struct OpenEntry {
    int64_t f;
    uint32_t seq;
    int32_t number;
  };
  void push(TRouteNode* n);
  TRouteNode* popMin();
  void expandNode(TRouteNode* n, TRouteNode* goal);
  int64_t edgeCost(const TRouteNode* n, const TRouteEdge* e, const TRouteNode* m, const TRouteNode* goal, double c) const;
  void openDump();
  void closeDump();
  void dump(const std::string& line);

  RoadGraph& graph_;
  std::vector<OpenEntry> heap_;
  size_t live_ = 0;
  uint32_t seq_ = 0;
  std::vector<RoutePathStep> path_;
  TRouteNode* origin_ = nullptr;
  TRouteNode* goal_ = nullptr;
  std::FILE* dump_ = nullptr;
  bool dumpLines_ = false;
};

RouteSearch& routeSearch();

}  // namespace mapsearch
