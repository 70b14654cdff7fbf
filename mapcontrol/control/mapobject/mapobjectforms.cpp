/*
 * Lets the search and routing forms work on a map control through a host object that passes their
 * calls on to the map. AttachMapObject keeps one host per map, keyed by its address, and makes it
 * the current one; the map's destruction removes the host together with a routing window bound to
 * it. InstallSearchForms works in the other direction and fills the service table through which
 * the map object opens and drives the forms. The entries that open the routing window and the line
 * editor attach their map first, since the opening calls take no map argument.
 */
#include "mapcontrol/control/mapobject/mapobjectforms.h"

#include <map>

#include "mapcontrol/control/dialogs/mapdialogs.h"
#include "mapcontrol/control/dialogs/printsettings.h"
#include "mapcontrol/control/dialogs/tprintdlg.h"
#include "mapcontrol/control/mapobject/mapservices.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/search/dialogs/linedlg.h"
#include "mapcontrol/search/dialogs/locator.h"
#include "mapcontrol/search/dialogs/querydlg.h"
#include "mapcontrol/search/dialogs/routedlg.h"
#include "mapcontrol/search/printpage.h"
#include "mapcontrol/search/renderquery.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/search/routenode.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/widgets/tsizer.h"
#include "platform/gui/waitpopup.h"

namespace mapsearch {

using mapcontrol::TVxObject;

MapObjectFormHost::MapObjectFormHost(TVxObject& map) : map_(map) {}

QWidget* MapObjectFormHost::formOwner() const { return &map_; }
int32_t MapObjectFormHost::coords() const { return map_.coords(); }
double MapObjectFormHost::lonLeft() const { return map_.lonLeft(); }
double MapObjectFormHost::lonRight() const { return map_.lonRight(); }
double MapObjectFormHost::latBottom() const { return map_.latBottom(); }
double MapObjectFormHost::latTop() const { return map_.latTop(); }
void MapObjectFormHost::gotoPoint(double lon, double lat) { map_.gotoPoint(lon, lat); }
void MapObjectFormHost::setViewScale(double scale) { map_.setVxScale(scale); }
void MapObjectFormHost::redraw() { map_.Redraw(); }

// The control's events carry no text: a collector reads it where the control put it (Street for
// Find, Result for FindPlace).
MapFormHost::ResultSink MapObjectFormHost::swapFindSink(ResultSink sink) {
  // Collectors can nest: the caller gets the previous sink back and hands it in again when done;
  // handing in an empty one puts the host's own handler back.
  ResultSink old = std::exchange(findSink_, std::move(sink));
  // Saved only on the step from no collector to one. Under a second collector OnFind already holds
  // the lambda set below, and saving that would lose the host's handler.
  if (findSink_ && !old) hostFind_ = map_.OnFind;
  if (findSink_) map_.OnFind = [this] { findSink_(map_.Street()); };
  else map_.OnFind = hostFind_;
  return old;
}

MapFormHost::ResultSink MapObjectFormHost::swapFindPlaceSink(ResultSink sink) {
  ResultSink old = std::exchange(placeSink_, std::move(sink));
  if (placeSink_ && !old) hostPlace_ = map_.OnFindPlace;
  if (placeSink_) map_.OnFindPlace = [this] { placeSink_(map_.result()); };
  else map_.OnFindPlace = hostPlace_;
  return old;
}

void MapObjectFormHost::dockRoutePanel(QWidget* panel) { map_.dockRoutePanel(panel); }

bool MapObjectFormHost::routePanelInMap() const {
  // Asks for a panel whose parent is this map's own sizer, so one docked elsewhere does not count.
  // Visibility is taken relative to the map: a hidden map window alone does not turn the answer to
  // false.
  const TRtedlg* d = routeDialog();
  return d && d->panel() && map_.RouteSizer() && d->panel()->parentWidget() == map_.RouteSizer() &&
         map_.RouteSizer()->isVisibleTo(&map_);
}

void MapObjectFormHost::setRouteAnchor(bool down) {
  if (map_.RouteSizer()) map_.RouteSizer()->setAnchor(down);
}

int32_t MapObjectFormHost::routePickFlags() const { return map_.routePickFlags(); }
void MapObjectFormHost::setRoutePickFlags(int32_t flags) { map_.setRoutePickFlags(flags); }

void MapObjectFormHost::directDraw(platform::Dc& dc, int left, int top, int width, int height, bool clear,
                                   bool keepAspect, bool mono) {
  // With keepAspect the view is widened to the target's shape instead of being stretched: an 800 x
  // 400 window drawn into 300 x 300 becomes 800 x 800. The mono flag replaces the BlackWhite
  // setting only for the length of the call.
  map_.DirectDraw(dc, left, top, width, height, clear, keepAspect, mono);
}

int MapObjectFormHost::showRoutePrintPage() { return printPage ? printPage() : 1; }

bool MapObjectFormHost::printBlackAndWhite() const {
  // The installed option wins; the engine's BlackWhite setting answers only for a host that has
  // none.
  return blackAndWhite ? blackAndWhite() : mapengine::mapSettings().BlackWhite;
}

namespace {

std::map<TVxObject*, std::unique_ptr<MapObjectFormHost>>& hosts() {
  static std::map<TVxObject*, std::unique_ptr<MapObjectFormHost>> h;
  return h;
}

}  // namespace

MapObjectFormHost& AttachMapObject(TVxObject& map) {
  auto& all = hosts();
  auto it = all.find(&map);
  if (it == all.end()) {
    // The host stays at one address for its whole life, which the event lambdas that capture
    // `this` and the current-host pointer depend on.
    it = all.emplace(&map, std::make_unique<MapObjectFormHost>(map)).first;
    TVxObject* key = &map;
    // The route page of the map's print dialog, and its black-and-white option for route maps.
    it->second->printPage = [key] {
      mapcontrol::MapDialogHost owner(*key);
      mapcontrol::TPrintdlg dialog(&owner, key);
      return dialog.ShowPage(mapcontrol::TPrintdlg::PageRoute);
    };
    it->second->blackAndWhite = [] { return mapcontrol::printSettings().blackWhite; };
    // By the time this runs the map's children (its side sizer with a docked panel) are gone: the
    // forms call it no more, and the routing window made for it goes with it.
    QObject::connect(&map, &QObject::destroyed, [key] {
      // The map is already past its own destructor here, so `key` serves only for the lookup and
      // must not be dereferenced.
      auto& h = hosts();
      if (auto found = h.find(key); found != h.end()) {
        MapObjectFormHost* host = found->second.get();
        clearFormHost(host);
        // A routing window that belongs to another map's host stays open.
        if (TRtedlg* d = routeDialog(); d && d->host() == host) {
          d->forgetHost(host);
          FreeRouteDialog();
        }
        // Erasing destroys the host, so it comes after the calls that still use its pointer.
        h.erase(found);
      }
    });
  }
  // Runs for a known map too: attaching A, then B, then A again makes A current without a new
  // host.
  setFormHost(it->second.get());
  return *it->second;
}

void InstallSearchForms() {
  mapcontrol::MapServices& s = mapcontrol::mapServices();
  mapcontrol::RouteDialogServices& r = s.route;
  r.exists = [] { return routeDialog() != nullptr; };
  r.create = [](TVxObject& owner) {
    AttachMapObject(owner);
    CreateRouteDialog();
  };
  r.setStart = [](const ShortStr& label, MapUnit x, MapUnit y) {
    if (TRtedlg* d = routeDialog()) d->SetStart(label, x, y);
  };
  r.setFinish = [](const ShortStr& label, MapUnit x, MapUnit y) {
    if (TRtedlg* d = routeDialog()) d->SetFinish(label, x, y);
  };
  r.resetRoute = [] {
    if (TRtedlg* d = routeDialog()) d->ResetRoute();
  };
  r.toggleDock = [](bool show) {
    if (TRtedlg* d = routeDialog()) d->ToggleDock(show);
  };
  r.docked = [] { return routeDialog() && routeDialog()->docked(); };
  r.selectRouteType = [](int index) -> std::string {
    const auto& types = TRtedlg::routeTypes();
    // A bad index changes nothing and yields an empty string; a good one is stored even while no
    // routing window exists.
    if (index < 0 || index >= int(types.size())) return {};
    routeSettings().RouteType = uint8_t(index);
    if (TRtedlg* d = routeDialog()) d->item(TRtedlg::CbType).setCurSel(index);
    return types[size_t(index)];
  };
  r.calculate = [](int32_t flags) {
    if (TRtedlg* d = routeDialog()) d->CalculateRoute(flags);
  };
  r.busy = [] { return routePrintState().RoutePrintBusy || !routeState().RouteIdle; };
  r.free = [] { FreeRouteDialog(); };
  s.openLineEditor = [](TVxObject& owner) -> QWidget* {
    AttachMapObject(owner);
    return OpenLineEditor();
  };
  // The clicked point goes to the nearest route node within 3 map units.
  s.snapAndSetLineEnds = [](QWidget*, MapUnit x, MapUnit y) {
    // Must come before SetLineEnds, which takes the snapped point; x and y are the lambda's own
    // copies, so the caller's values stay as they were.
    routeNodes().SnapToNode(x, y, 3);
    SetLineEnds(x, y);
  };
  s.askSaveRouteMods = [](QWidget*) { AskSaveRouteMods(); };
  s.freeLineEditor = [](QWidget*) { FreeLineEditor(); };
  InstallQueryDialog();
  s.queryObjectAt = [](double lon, double lat) { QueryObjectOnMapWindow(lon, lat); };
  s.freeLocator = [] { FreeLocator(); };
  // The street search's hourglass is the user interface's wait cursor (scopes nest).
  searchState().waitCursor = [](bool on) {
    // One cursor is held per open scope: on, on, off leaves one, and the hourglass stays until the
    // last off. An off without an on is ignored.
    static std::vector<std::unique_ptr<platform::WaitCursor>> held;
    if (on) held.push_back(std::make_unique<platform::WaitCursor>());
    else if (!held.empty()) held.pop_back();
  };
}

}  // namespace mapsearch
