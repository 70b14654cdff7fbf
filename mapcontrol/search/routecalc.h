#pragma once
// The route calculation between two points: the coarse route over the highway archive, the
// corridor and county tiles read into the detailed graph, the interstate passes, the A* search
// and the path; and the routing window's run of it with its timings and directions.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/search/astar.h"
#include "mapcontrol/search/directions.h"

namespace mapsearch {

// Bits of the route flags (TxRteOps).
enum RouteFlagBits : int32_t {
  RT_Clear = 0,
  RT_Spots = 1,
  RT_Hatch = 2,
  RT_Zoom = 4,
  RT_Short = 16,
  RT_Fast = 32,
  RT_Hours = 64,
  RT_Km = 128,
  RT_Total = 512,
  RT_PrtMap = 1024,
  RT_PrtDir = 2048,
  RT_NoMessage = 4096,
};

inline constexpr MapUnit kAlaskaLatitude = 781250;  // 50 degrees north

struct RouteState {
  int32_t RouteFlags = 0;
  DirectionSwitches switches;
  bool RouteSucceeded = false;
  TRouteNode* startNode = nullptr;   // the search's origin (the route's start)
  TRouteNode* finishNode = nullptr;  // its goal
  // The routing window's points (map units; x = 0: not set).
  MapUnit RouteStartX = 0, RouteStartY = 0, RouteFinishX = 0, RouteFinishY = 0;
  bool RouteIdle = true;  // clear exactly while a calculation runs
  bool busy = false;
  std::string failureReason;  // why the last calculation stopped early, empty when it did not
  int64_t elapsedMs = 0;
  int32_t refusedRuns = 0;  // calculations refused because one was running
  // The user road file (empty: the per-user data folder's "Xmap.rte").
  std::filesystem::path userRoadPath;
  int32_t Vmax = 70;
};

RouteState& routeState();

// The whole calculation; note the order: the finish comes first. False when it did not run to
// the end (refused while another runs, Alaska, no points, flags 0).
bool RouteCalculation(MapUnit finishX, MapUnit finishY, MapUnit startX, MapUnit startY, int32_t flags);
// The routing window's run: status, the calculation with the window's points, directions and
// timing lines.
void RunRoute(int32_t flags);
void GetRouteCounts(int32_t& names, int32_t& nodes, int32_t& edges, int32_t& openMax);

// The unit's start and stop (state, the class index table, the "[Route]" keys).
void StartRoutingUnit();
void StopRoutingUnit();
// The routing unit's row for the engine's start order, and handing it to the engine (the code
// that creates the control does this once, before the first control attaches).
std::span<const mapengine::EngineUnit> RoutingUnits();
void RegisterRoutingUnit();

}  // namespace mapsearch
