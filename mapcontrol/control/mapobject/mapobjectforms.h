#pragma once
// The search and routing forms on the control's map object (`TVxObject`): a MapFormHost made of
// its members for each map object that opens a form, and the entries of the map object's service
// table that lead to the forms (the routing window, the line editor, the attributes dialog, the
// locator's end). `InstallSearchForms` fills the table once; the control's library calls it when
// it starts, a test when it needs the forms on a real map object.
//
// This is the control's side of the forms: it alone knows the map object, its print dialog and
// print settings and its service table, while the forms know only MapFormHost.
#include <functional>

#include "mapcontrol/search/dialogs/mapformhost.h"

namespace mapcontrol {
class TVxObject;
}

namespace mapsearch {

class MapObjectFormHost : public MapFormHost {
 public:
  explicit MapObjectFormHost(mapcontrol::TVxObject& map);

  QWidget* formOwner() const override;
  int32_t coords() const override;
  double lonLeft() const override;
  double lonRight() const override;
  double latBottom() const override;
  double latTop() const override;
  void gotoPoint(double lon, double lat) override;
  void setViewScale(double scale) override;
  void redraw() override;
  ResultSink swapFindSink(ResultSink sink) override;
  ResultSink swapFindPlaceSink(ResultSink sink) override;
  void dockRoutePanel(QWidget* panel) override;
  bool routePanelInMap() const override;
  void setRouteAnchor(bool down) override;
  int32_t routePickFlags() const override;
  void setRoutePickFlags(int32_t flags) override;
  void directDraw(platform::Dc& dc, int left, int top, int width, int height, bool clear, bool keepAspect,
                  bool mono) override;
  // The print dialog's route page belongs to the map print dialog (AttachMapObject installs it);
  // without one the route prints as RoutePrintMode and TitleP stand.
  int showRoutePrintPage() override;
  bool printBlackAndWhite() const override;

  // The map print dialog's ShowPage(1) and its black-and-white option, when installed.
  std::function<int()> printPage;
  std::function<bool()> blackAndWhite;

  mapcontrol::TVxObject& map() const { return map_; }

 private:
  mapcontrol::TVxObject& map_;
  ResultSink findSink_, placeSink_;
  std::function<void()> hostFind_, hostPlace_;  // the host's handlers while a collector stands in
};

// The forms' host for a map object: made on first use, current from then on, gone with the map
// object.
MapObjectFormHost& AttachMapObject(mapcontrol::TVxObject& map);

// Fills the map object's service table with the forms (once per process; again after a reset).
void InstallSearchForms();

}  // namespace mapsearch
