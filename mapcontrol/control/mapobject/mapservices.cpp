#include "mapcontrol/control/mapobject/mapservices.h"

#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/search/objectquery.h"

namespace mapcontrol {
namespace {

MapServices defaults() {
  MapServices s;
  s.drawMap = [](platform::Dc& dc, int16_t mode) { mapengine::DrawMap(dc, mode); };
  // Without an underlay image the drawing area shows the control's background colour.
  s.drawUnderlay = [](platform::Dc& dc, const platform::Rect& rect) {
    dc.fillRect(rect, platform::Brush::solid(mapengine::renderState().options.BackColour));
  };
  s.queryObjectAt = [](double lon, double lat) { mapsearch::QueryObjectAt(lon, lat); };
  return s;
}

}  // namespace

MapServices& mapServices() {
  static MapServices s = defaults();
  return s;
}

void resetMapServices() { mapServices() = defaults(); }

}  // namespace mapcontrol
