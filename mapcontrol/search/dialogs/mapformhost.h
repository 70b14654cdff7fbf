#pragma once
// What the search, locate and routing forms need of the map object, beyond the engine's own
// `MapHost` (Result, the find events, redraw): the window that owns the forms, the coordinate
// order, the view's edges, moving and scaling the view, swapping the Find and FindPlace handlers
// for a form's own collector, the point mark, the side area that takes the route panel, the route
// pick flags, drawing the map into a foreign context, and the print dialog's route page with its
// black-and-white option. It is all the forms know of the control: the control implements it for
// its map object (`MapObjectFormHost`, with the map object); tests use a fake. Everything runs on
// the control's user-interface thread.
//
// The forms reach the map object through `formHost()` (the newest one set; nullptr when none, and
// then every form does nothing).
#include <QWidget>

#include <cstdint>
#include <functional>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

namespace mapsearch {

using mapengine::MapUnit;
using mapengine::ShortStr;

class MapFormHost {
 public:
  virtual ~MapFormHost() = default;

  // The map control's window: the owner of every form.
  virtual QWidget* formOwner() const = 0;
  // `CdLonLat` (0) or `CdLatLon` (1).
  virtual int32_t coords() const = 0;

  // The view's edges in decimal degrees (the current view's edges times 6.4e-5 unless the map
  // object knows better).
  virtual double lonLeft() const;
  virtual double lonRight() const;
  virtual double latBottom() const;
  virtual double latTop() const;

  // Centres the view on a point in degrees and repaints.
  virtual void gotoPoint(double lon, double lat) = 0;
  // The Scale property: pixels per map unit (a value equal to the current one does nothing).
  virtual void setViewScale(double scale) = 0;
  // Repaints the map at once.
  virtual void redraw() = 0;

  // The handlers that the street search (Find) and the place, ZIP and telephone searches
  // (FindPlace) report to. Setting a sink replaces the host's handler until the previous value
  // is set back; an empty sink means the host's own. Returns the sink that was in place.
  using ResultSink = std::function<void(const ShortStr& row)>;
  virtual ResultSink swapFindSink(ResultSink sink) = 0;
  virtual ResultSink swapFindPlaceSink(ResultSink sink) = 0;

  // The map's point mark (x = 0: none) with its label (at most 40 characters): by default the
  // renderer's mark and the street text its callout shows.
  virtual void setMarkPoint(MapUnit x, MapUnit y, const ShortStr& label);

  // Puts the route panel into the map's side area (nullptr: hides the side area); whether the
  // panel lies in the map now; the side area's anchor button's pressed state.
  virtual void dockRoutePanel(QWidget* panel) = 0;
  virtual bool routePanelInMap() const = 0;
  virtual void setRouteAnchor(bool down) = 0;
  // Bit 0: the start was chosen on the map, bit 1: the finish.
  virtual int32_t routePickFlags() const = 0;
  virtual void setRoutePickFlags(int32_t flags) = 0;

  // Draws the current view into a rectangle of a foreign context in its own mapping.
  virtual void directDraw(platform::Dc& dc, int left, int top, int width, int height, bool clear, bool keepAspect,
                          bool mono) = 0;
  // The print dialog on its route page: the modal result (1 = OK). On OK it has stored the title
  // into TitleP and the chosen printouts into RoutePrintMode.
  virtual int showRoutePrintPage() = 0;
  // The print dialog's black-and-white option (route maps pass it to directDraw).
  virtual bool printBlackAndWhite() const = 0;
};

// The current map object of the forms: the newest one set and not yet cleared (nullptr when none).
MapFormHost* formHost();
void setFormHost(MapFormHost* host);
// Forgets `host` (the map object's destruction); the one set before it is current again.
void clearFormHost(MapFormHost* host);

// The view protocol of the modal search forms: the view is stored, the form runs; result 1 makes
// the stored view the previous view and redraws the map, any other result restores the stored
// view. Returns the form's result.
int RunWithViewProtocol(const std::function<int()>& runForm);

}  // namespace mapsearch
