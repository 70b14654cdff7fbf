/*
 * Turns two map points into a route, with status lines and timings. RunRoute passes the window's
 * points to RouteCalculation, which refuses unsuitable calls, marks the unit busy and lets
 * calculate build and search the graph. When switched on, a first search over the highway archive
 * gives a coarse path; the corridor along it and the local tiles then feed the detailed graph for
 * a second search. Settings, graph, search and corridor are shared objects, so one calculation
 * runs at a time.
 */
#include "mapcontrol/search/routecalc.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/vjkloader.h"
#include "mapcontrol/search/routecorridor.h"
#include "mapcontrol/search/routedraw.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/search/routewindow.h"
#include "mapcontrol/search/segmentaddress.h"
#include "mapcontrol/search/userroads.h"
#include "platform/core/clock.h"

namespace mapsearch {

using namespace mapengine;

namespace {

// Null while no window is set; the reporting functions below then do nothing, so a calculation can
// run without one.
RouteWindow* window_ = nullptr;

std::string num(int64_t v) { return std::to_string(v); }

std::string pointText(const TRouteNode* n) { return num(n->X) + "," + num(n->Y); }

std::string secondsText(int64_t ms) { return RealToDecStr(double(ms) / 1000.0).str() + " s"; }

std::filesystem::path userRoads() {
  const RouteState& st = routeState();
  return st.userRoadPath.empty() ? UserRoadsPath() : st.userRoadPath;
}

void loadHighwayArchive() {
  if (mapFiles().FindMapFile("HMAP.ZIP")) return;
  const int64_t t0 = platform::Clock::nowMs();
  Engine& e = engine();
  e.IoError = false;
  vjkLoader().LoadMapFile(1, "HMAP.ZIP", "");
  RouteReport("HMap Load=" + num(platform::Clock::nowMs() - t0));
}

// The calculation's steps after the checks; false when the graph build had to stop.
bool calculate(MapUnit finishX, MapUnit finishY, MapUnit startX, MapUnit startY, TRouteNode*& A, TRouteNode*& B) {
  RouteSettings& s = routeSettings();
  RoadGraph& graph = roadGraph();
  RouteNodeStore& nodes = graph.nodes();
  RouteSearch& search = routeSearch();
  RouteCorridor& corridor = routeCorridor();
  RouteState& st = routeState();

  // With the initial speeds the fastest class is 65, so Vmax is 70. Clamping each entry keeps the
  // result within 6..105 whatever the table holds.
  int32_t fastest = 0;
  for (int i = 1; i <= kRoadClasses; ++i) fastest = std::max(fastest, ClampSpeed(s.RoadSpeed[size_t(i)]));
  st.Vmax = fastest + 5;
  search.Vmax = st.Vmax;
  search.dumpFile = mapSettings().RouteDumpFile;

  loadHighwayArchive();
  // Frees edges, names and path pages but not the node store, which is why ClearNodeIndex follows.
  // Both must be done before ReadUserRoads adds the first edges of this run.
  graph.ResetRouteMemory();
  search.ClearRoutePath();
  nodes.UseSplayTree = s.UseSplayTree;
  nodes.onTick = [] { TickProgress("Nodes:"); };
  nodes.ClearNodeIndex();
  corridor.clearTiles();
  graph.firstX = finishX;
  graph.firstY = finishY;
  graph.secondX = startX;
  graph.secondY = startY;

  // Added in 64 bits, so that two large coordinates cannot overflow before the halving.
  const MapUnit mx = MapUnit((int64_t(finishX) + startX) / 2), my = MapUnit((int64_t(finishY) + startY) / 2);
  search.D0 = double(SafeRound(SphereDistance(finishX, finishY, startX, startY)));
  s.BandWidth = 25;
  if (RouteWindow* w = routeWindow()) w->setBandWidth(25);
  double bx = 0, by = 0, dx = 0, dy = 0;
  // At least one mile, because the scale below divides this radius by the spans it yields.
  const double radius = std::max(1, s.DetailRadius);
  if (!RadiusToSpans(mx, my, 25, bx, by) || !RadiusToSpans(mx, my, radius, dx, dy)) {
    graph.failure.reason = "The route's midpoint has no scale.";
    return false;
  }
  graph.bandSpanX = std::round(bx);
  graph.bandSpanY = std::round(by);
  graph.detailSpanX = dx;
  graph.detailSpanY = dy;
  // Miles per map unit: a 10 mile radius that spans 5000 units gives 0.002. The approxMileFactors
  // hook hands the same scale to the street searches.
  graph.sx = radius / dx;
  graph.sy = radius / dy;

  RouteStatus("Initial Route", "");
  ReadUserRoads(userRoads(), graph);
  if (graph.failure) return false;

  A = B = nullptr;
  if (s.useHighwayRoute()) {
    graph.highwayScan = true;
    MapFiles& files = mapFiles();
    if (const int index = files.FindMapFile("HMAP.ZIP")) {
      RouteReport("Loading Hmap.vjk");
      files.LockMapFile("HMAP.ZIP", true);
      files.SetMapFileAlwaysInView("HMAP.ZIP", true);
      const int64_t t0 = platform::Clock::nowMs();
      graph.ScanMapFileRoads(index, true);
      RouteReport("Scan=" + num(platform::Clock::nowMs() - t0) + " Nodes:" + num(nodes.RouteNodeCount()));
    }
    // Switched off before the failure test, so that a stopped build does not leave later scans
    // taking every record.
    graph.highwayScan = false;
    if (graph.failure) return false;
    RouteStatus("Loading...", "");
    // A is the node nearest the finish and the search's goal, B the one nearest the start and its
    // origin; the detailed search below keeps these roles.
    A = NearestRouteNode(nodes, finishX, finishY);
    B = NearestRouteNode(nodes, startX, startY);
    search.AStarSearch(B, A);
    search.BuildRoutePath(A);
  }

  // The corridor along the coarse route (only with the highway network's archive).
  std::error_code ec;
  const std::string data1 = mapSettings().Path_data1;
  const bool haveCorridor =
      !data1.empty() && std::filesystem::exists(std::filesystem::path(data1) / kCorridorArchive, ec);
  if (haveCorridor) {
    // The points must be collected before ClearRoutePath drops the path they come from. With
    // HighwayRouteOnly the coarse nodes and path stay, since they are the final result.
    if (!corridor.CollectRoutePoints(search.path(), finishX, finishY, startX, startY)) return false;
    if (!s.highwayRouteOnly()) {
      search.ClearRoutePath();
      nodes.ClearNodeIndex();
    }
    graph.onCorridor = [&corridor](MapUnit x, MapUnit y) { return corridor.OnCorridor(x, y); };
    if (!corridor.SampleCorridor()) return false;
  }

  // When this block is skipped, A and B keep the coarse search's nodes, or stay null if the
  // highway route is off, which the caller counts as a failure.
  if (!s.highwayRouteOnly()) {
    if (haveCorridor && !corridor.LoadCorridorTiles()) return false;
    if (!haveCorridor) corridor.CollectRoutePoints(search.path(), finishX, finishY, startX, startY);
    RouteStatus("Initial Route", ShortStr("Est. Distance=" + RealToDecStr(corridor.RoutePointsLength()).str()).cutTo(134).str());
    TRouteNode* A2 = NearestRouteNode(nodes, finishX, finishY);
    TRouteNode* B2 = NearestRouteNode(nodes, startX, startY);
    // Without a coarse node (no highway near either end, or data without highways) the street
    // tiles around the two end points themselves still make the detailed graph.
    MapUnit ax = finishX, ay = finishY, bx2 = startX, by2 = startY;
    // With both nodes present, tiles are loaded along the line from each end point to its node;
    // otherwise each line shrinks to the end point itself.
    if (A2 && B2) {
      ax = A2->X;
      ay = A2->Y;
      bx2 = B2->X;
      by2 = B2->Y;
      RouteReport("Cstart:" + pointText(A2));
      RouteReport("Cfinish:" + pointText(B2));
      RouteReport("Coarse Nodes:" + num(nodes.RouteNodeCount()));
    }
    RouteReport("Start:" + num(finishX) + "," + num(finishY));
    RouteReport("Finish:" + num(startX) + "," + num(startY));
    RouteStatus("Loading...", "Local Roads (Start)");
    corridor.ClearCountyTiles();
    RouteReport("From:" + num(ax) + "," + num(ay));
    if (!corridor.AddCountyTilesAlong(finishX, finishY, ax, ay)) return false;
    RouteReport("To:" + num(bx2) + "," + num(by2));
    if (!corridor.AddCountyTilesAlong(startX, startY, bx2, by2)) return false;
    ReadUserRoads(userRoads(), graph);
    if (graph.failure) return false;
    if (!corridor.LoadLocalRoadTiles()) return false;
    RouteStatus("Ramps", "");
    const int64_t r0 = platform::Clock::nowMs();
    // Both passes work on edges already in the graph, so they come after the last loader; roads
    // read later would miss them.
    graph.MarkRampTransitions();
    RouteReport("Ramp:" + num(platform::Clock::nowMs() - r0));
    RouteStatus("Interstates", "");
    const int64_t i0 = platform::Clock::nowMs();
    graph.SplitInterstateCrossings();
    RouteReport("Istate:" + num(platform::Clock::nowMs() - i0));
    if (graph.failure) return false;
    // Looked up again, because the local tiles and user roads may have brought nodes closer to the
    // end points than A2 and B2.
    A = NearestRouteNode(nodes, finishX, finishY);
    B = NearestRouteNode(nodes, startX, startY);
    if (!A || !B) {
      if (!(st.RouteFlags & RT_NoMessage)) ShowMsg("Unable to Complete Path!");
      // True although there is no route: the build itself did not stop, and the missing node makes
      // RouteCalculation set RouteSucceeded to false.
      return true;
    }
    ShowRouteStatusText("Path");
    RouteStatus("Path..", "");
    // The path is not built here; RouteCalculation does that once it has seen that the goal was
    // reached.
    search.AStarSearch(B, A);
    RouteReport("Max dp :" + num(nodes.DeepestSearch()));
    RouteReport("-- Memory --");
    ShortStr avail, total;
    SystemInfoText(4, avail);
    SystemInfoText(3, total);
    RouteReport("Virtual: Avail:" + avail.str() + " Total:" + total.str());
    const GraphCounters& c = graph.counters();
    RouteReport("Nodes:" + num(nodes.BytesAllocated()) + " Edges:" + num(c.edgeBytes) + " Names:" + num(c.nameBytes));
    RouteReport("Purgepts:" + num(c.purged) + " of " + num(c.pointsRead));
  }
  return true;
}

}  // namespace

RouteState& routeState() {
  static RouteState s;
  return s;
}

void setRouteWindow(RouteWindow* window) { window_ = window; }
RouteWindow* routeWindow() { return window_; }

void RouteReport(std::string_view line) {
  if (window_) window_->routeReport(line);
}
void RouteStatus(std::string_view line1, std::string_view line2) {
  if (window_) window_->routeStatus(line1, line2);
}
void ShowRouteStatusText(std::string_view text, uint32_t colour) {
  if (window_) window_->dialogStatus(text, colour);
}
void TickProgress(std::string_view text) {
  if (window_) window_->tickProgress(text);
}

// Runs calculate between saving and restoring shared state. The result tells whether the build ran
// to its end, not whether a route was found; RouteSucceeded holds that.
bool RouteCalculation(MapUnit finishX, MapUnit finishY, MapUnit startX, MapUnit startY, int32_t flags) {
  RouteState& st = routeState();
  // The tile loaders let window messages through: a second calculation started from one of them
  // would rebuild the graph under the running search.
  if (st.busy) {
    ++st.refusedRuns;
    NoteError();
    return false;
  }
  if (finishY > kAlaskaLatitude || startY > kAlaskaLatitude) {
    ShowMsg("Unable to Route in Alaska!");
    return false;
  }
  RoadGraph& graph = roadGraph();
  RouteSearch& search = routeSearch();
  if (flags == 0) {
    graph.ResetRouteMemory();
    search.ClearRoutePath();
    st.RouteSucceeded = false;
    return false;
  }
  if (finishX == 0 || startX == 0) {
    ShowRouteStatusText("No Route!", kStatusRed);
    return false;
  }
  // From here on there is no early return, so the lines after the try block reset the busy state,
  // also when a std::exception ends the steps.
  st.busy = true;
  st.RouteIdle = false;
  st.failureReason.clear();
  RouteStatus("Calculating...", "");
  RouteWindow* window = routeWindow();
  if (window) window->setBusyCursor(true);
  st.RouteFlags = flags;
  st.switches.zoom = flags & RT_Zoom;
  st.switches.hours = flags & RT_Hours;
  st.switches.km = flags & RT_Km;
  st.switches.totals = flags & RT_Total;
  RouteSettings& s = routeSettings();
  // This copy and the one of DataDir are put back at the end, so a change made to either during
  // the run does not outlast it.
  const auto savedPriorities = s.RoadPriority;
  Engine& e = engine();
  const std::string savedDataDir = e.DataDir;

  TRouteNode *A = nullptr, *B = nullptr;
  bool built = false;
  try {
    built = calculate(finishX, finishY, startX, startY, A, B);
    // A reached goal has a predecessor. When start and finish share one node there is none, so the
    // search's sameNode flag stands in for it.
    st.RouteSucceeded = built && A && B && (A->Pred || (search.sameNode && A == B));
    if (!built) {
      st.failureReason = graph.failure ? graph.failure.reason : std::string("The road graph could not be built.");
      RouteReport(st.failureReason);
      RouteStatus("Failure.", st.failureReason);
    }
    RouteReport(st.RouteSucceeded ? "Success." : "** Failure **");
    const GraphCounters& c = graph.counters();
    RouteReport("-- Total Times---");
    RouteReport("Load: " + num(c.loadMs) + " Scan: " + num(c.scanMs));
    if (window) window->beep();
    st.startNode = B;
    st.finishNode = A;
    if (st.RouteSucceeded) search.BuildRoutePath(A);
    else search.ClearRoutePath();
  } catch (const std::exception&) {
    // The steps end where they are; the route is a failure.
    st.RouteSucceeded = false;
    search.ClearRoutePath();
  }
  if (window) window->setBusyCursor(false);
  s.RoadPriority = savedPriorities;
  e.DataDir = savedDataDir;
  roadGraph().nodes().onTick = nullptr;
  st.RouteIdle = true;
  st.busy = false;
  return built;
}

void RunRoute(int32_t flags) {
  RouteState& st = routeState();
  // Tested here as well, before the window's directions are cleared, so a refused run leaves the
  // display of the running one alone.
  if (st.busy) {
    ++st.refusedRuns;
    return;
  }
  const int64_t t0 = platform::Clock::nowMs();
  RouteWindow* window = routeWindow();
  if (window) window->clearDirections();
  ShowRouteStatusText("Processing");
  RouteCalculation(st.RouteFinishX, st.RouteFinishY, st.RouteStartX, st.RouteStartY, flags);
  if (st.RouteSucceeded) ShowRouteStatusText("Completed.");
  else ShowRouteStatusText("Failure.", kStatusRed);
  BuildDirections(routeSearch().path(), st.switches);
  // Taken after BuildDirections, so the Nodes: line below covers the whole run, directions
  // included, while Path: shows the search's own time.
  st.elapsedMs = platform::Clock::nowMs() - t0;
  RouteReport("Nodes:" + secondsText(st.elapsedMs));
  RouteReport("Path:" + secondsText(routeSearch().searchMs));
  RouteReport("Grids:" + num(roadGraph().counters().tiles));
}

void GetRouteCounts(int32_t& names, int32_t& nodes, int32_t& edges, int32_t& openMax) {
  RoadGraph& g = roadGraph();
  names = g.names().count();
  nodes = g.nodes().RouteNodeCount();
  edges = g.counters().edgesAdded;
  openMax = int32_t(routeSearch().openHighWater);
}

void StartRoutingUnit() {
  TraceLine("I.rt");
  ResetRouteSettings();
  InitClassIndexTable();
  InstallRouteConfig();
  RouteState& st = routeState();
  // The user road path is carried over the reset, so a host that sets it before the start keeps
  // its choice.
  const std::filesystem::path userPath = st.userRoadPath;
  st = RouteState{};
  st.userRoadPath = userPath;
  roadGraph().ResetRouteMemory();
  // A zero scale makes approxMileFactors below return false until a calculation has set one.
  roadGraph().sx = roadGraph().sy = 0;
  routeSearch().ClearRoutePath();
  routeCorridor().clearTiles();
  // The render pass draws the route through its call point (the engine does not link routing).
  mapengine::renderer().hooks.drawRoute = [](platform::Dc& dc) { DrawRouteOverlay(dc); };
  // The hover hint shows a street's house numbers as the searches read them.
  mapengine::renderer().hooks.segmentAddressRange = [](const void* record, int32_t& from, int32_t& to) {
    int32_t zip = 0;
    SegmentAddressRange(record, from, to, zip, false);
  };
  // Line lengths of the street searches follow "Dist. Approx." with the last calculation's scale.
  searchState().approxMileFactors = [](double& x, double& y) {
    const RoadGraph& g = roadGraph();
    if (!routeSettings().DistApprox || g.sx <= 0 || g.sy <= 0) return false;
    x = g.sx;
    y = g.sy;
    return true;
  };
}

void StopRoutingUnit() {
  // The hooks go first, so that drawing and searches no longer call into routing once its path and
  // graph are freed.
  mapengine::renderer().hooks.drawRoute = nullptr;
  mapengine::renderer().hooks.segmentAddressRange = nullptr;
  searchState().approxMileFactors = nullptr;
  routeSearch().ClearRoutePath();
  roadGraph().ResetRouteMemory();
  RemoveRouteConfig();
  TraceLine("f.rt");
}

}  // namespace mapsearch
