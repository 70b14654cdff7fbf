/*
 * Keeps the list of map objects the forms can use, supplies the default view edges and point mark,
 * and wraps a modal form so that the view is either kept or put back.
 */
#include "mapcontrol/search/dialogs/mapformhost.h"

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/viewport.h"

#include <vector>

namespace mapsearch {
namespace {

std::vector<MapFormHost*>& hosts() {
  static std::vector<MapFormHost*> list;
  return list;
}

}  // namespace

double MapFormHost::lonLeft() const { return mapengine::CurView().Left * 6.4e-5; }
double MapFormHost::lonRight() const { return mapengine::CurView().Right * 6.4e-5; }
double MapFormHost::latBottom() const { return mapengine::CurView().Bottom * 6.4e-5; }
double MapFormHost::latTop() const { return mapengine::CurView().Top * 6.4e-5; }

void MapFormHost::setMarkPoint(MapUnit x, MapUnit y, const ShortStr& label) {
  mapengine::RenderState& rs = mapengine::renderState();
  rs.MarkX = x;
  rs.MarkY = y;
  // Removing the mark with x = 0 leaves the last street text as it was.
  if (x != 0) mapengine::mapSettings().LastStreet = label.cutTo(40);
}

MapFormHost* formHost() { return hosts().empty() ? nullptr : hosts().back(); }
void setFormHost(MapFormHost* host) {
  // Taking the host out first keeps it in the list once, so setting it again moves it to the back.
  clearFormHost(host);
  if (host) hosts().push_back(host);
}
void clearFormHost(MapFormHost* host) { std::erase(hosts(), host); }

int RunWithViewProtocol(const std::function<int()>& runForm) {
  mapengine::StoreView();
  // An empty function counts as result 2, so the view is restored.
  const int result = runForm ? runForm() : 2;
  if (result == 1) {
    mapengine::StoredToPrevView();
    if (MapFormHost* h = formHost()) h->redraw();
  } else {
    mapengine::RestoreView();
  }
  return result;
}

}  // namespace mapsearch
