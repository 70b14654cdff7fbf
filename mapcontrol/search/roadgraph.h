#pragma once
// The road graph: edges between route nodes with a road class, a name and a length, the road
// name list, how road records of a loaded map file become edges, and the two post-passes that
// restrict interstate transitions (ramp angles and at-grade crossings). The route calculation
// builds it in its order before every search; user roads join it through AddRouteEdge.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mapcontrol/engine/shortstr.h"
#include "mapcontrol/search/roadoptions.h"
#include "mapcontrol/search/routenode.h"

namespace mapsearch {

using mapengine::ShortStr;

struct TRouteEdge {
  TRouteNode* Target = nullptr;
  TRouteEdge* Next = nullptr;
  int32_t NameIndex = 0;  // number in RoadNames, 0 = none
  int32_t Length = 0;     // hundredths of a mile
  uint8_t ClassCode = 0;  // bit 7: transition rejected by the ramp pass; the search never uses it
};

inline constexpr uint8_t kRejectedBit = 0x80;

// The routing pages: edges, names and the route path. Pages of 20480 bytes, freed all at once;
// the page count is capped (a full pool ends the graph build with a reason instead of writing on).
class RoutePages {
 public:
  static constexpr size_t kPageSize = 20480;
  explicit RoutePages(size_t maxPages) : maxPages_(maxPages) {}
  void* alloc(size_t size);  // zeroed; nullptr when the pool is full or size > kPageSize
  void freeAll();
  bool full() const { return full_; }
  size_t pages() const { return pages_.size(); }
  size_t maxPages() const { return maxPages_; }
  void setMaxPages(size_t n) { maxPages_ = n; }

 private:
  std::vector<std::unique_ptr<uint8_t[]>> pages_;
  size_t fill_ = kPageSize;
  size_t maxPages_;
  bool full_ = false;
};

// Why a graph build stopped early (empty when it did not).
struct BuildFailure {
  std::string reason;
  explicit operator bool() const { return !reason.empty(); }
};

// The road name list: up to 60000 texts numbered from 1 in order of arrival, found by binary
// search of an index sorted by text.
class RoadNameList {
 public:
  static constexpr int32_t kMaxNames = 60000;
  int32_t find(std::string_view text) const;  // 0 when absent
  int32_t add(std::string_view text);         // 0 when the list is full
  const std::string& text(int32_t n) const { return names_[size_t(n - 1)]; }
  bool valid(int32_t n) const { return n >= 1 && n <= count(); }
  int32_t count() const { return int32_t(names_.size()); }
  int64_t bytes() const { return bytes_; }
  void clear();

 private:
  std::vector<std::string> names_;
  std::vector<int32_t> sorted_;
  int64_t bytes_ = 0;
};

// Shape of the record being converted.
struct ShapePoint {
  MapUnit x = 0, y = 0;
};

struct GraphCounters {
  int32_t edgesAdded = 0;
  int64_t edgeBytes = 0, nameBytes = 0, pathBytes = 0;
  int32_t purged = 0, pointsRead = 0;
  int64_t loadMs = 0, scanMs = 0;
  int32_t tiles = 0;
  int32_t errors = 0;  // limits hit and cases refused, also counted with NoteError
};

class RoadGraph {
 public:
  static constexpr int kMaxShapePoints = 1000;
  static constexpr int kMaxTiles = 500;
  static constexpr int kMaxRoutePoints = 5000;
  static constexpr size_t kDefaultPages = 16384;  // 320 MiB of edges, names and path

  RoadGraph(RouteNodeStore& nodes, size_t maxPages = kDefaultPages);

  RouteNodeStore& nodes() { return nodes_; }
  RoutePages& pages() { return pages_; }
  RoadNameList& names() { return names_; }
  GraphCounters& counters() { return counters_; }

  // Adds the edge pair between the nodes at the two points (nothing for equal points or a class
  // whose priority is 0). False when the build must stop (`failure` says why).
  bool AddRouteEdge(MapUnit x1, MapUnit y1, MapUnit x2, MapUnit y2, int32_t classCode, int32_t nameIndex,
                    int32_t length);
  int32_t RoadNameIndex(const ShortStr& name);

  // List helpers of the split pass (the edge goes to the head of the owner's list).
  bool AddEdgeTo(int32_t length, uint8_t classCode, int32_t nameIndex, TRouteNode* owner, TRouteNode* target);
  void RemoveEdgeTo(TRouteNode* owner, TRouteNode* target);

  // Shape of one road record (vertices as the map stream defines them); the length in
  // hundredths of a mile. Purges near-collinear interior points unless the record is a ramp or an
  // interstate.
  double DecodeRoadShape(const void* record);
  const std::vector<ShapePoint>& shape() const { return shape_; }
  // Scans loaded map file `index` (its display records) into edges: corridor mode takes records by
  // the corridor raster (or every record while the highway archive is scanned), detail mode those
  // near the route's end points.
  bool ScanMapFileRoads(int index, bool corridorMode);

  void MarkRampTransitions();
  void SplitInterstateCrossings();

  // Scale of the planar distance (miles per map unit) and the detail take rule.
  double sx = 0, sy = 0;
  double detailSpanX = 0, detailSpanY = 0;  // map units
  double bandSpanX = 0, bandSpanY = 0;
  MapUnit firstX = 0, firstY = 0, secondX = 0, secondY = 0;  // the route's two end points
  bool highwayScan = false;  // the highway archive is being scanned: take all, class 9 becomes 8
  // The corridor raster test of a map point (SampleCorridor installs it).
  std::function<bool(MapUnit x, MapUnit y)> onCorridor;

  double PlanarDistance(double x1, double y1, double x2, double y2) const;

  BuildFailure failure;
  // Clears edges, names, path pages and counters (the pages are freed; the node store is not).
  void ResetRouteMemory();
  void noteError();

 private:
  bool linkRouteEdge(TRouteNode* owner, TRouteNode* target, uint8_t classCode, int32_t nameIndex, int32_t length);
  TRouteEdge* newEdge();
  void addShapePoint(MapUnit x, MapUnit y);
  void purgeShapePoints();
  bool fail(std::string reason);

  RouteNodeStore& nodes_;
  RoutePages pages_;
  RoadNameList names_;
  GraphCounters counters_;
  std::vector<ShapePoint> shape_;
  double runningLength_ = 0;
};

RoadGraph& roadGraph();

// A code of 40 or less and 93 stay; any other code becomes its feature class.
int32_t BaseRoadClass(int32_t code);
// Turn at P1 when coming from P2 and going on to P3, degrees in -180..180 (positive: right turn).
double TurnAngle(double x1, double y1, double x2, double y2, double x3, double y3);
double NodeTurnAngle(const TRouteNode* at, const TRouteNode* prev, const TRouteNode* next);
// The node nearest (x, y) in plain map units (the lowest number wins a tie); nullptr when empty.
TRouteNode* NearestRouteNode(const RouteNodeStore& nodes, MapUnit x, MapUnit y);

}  // namespace mapsearch
