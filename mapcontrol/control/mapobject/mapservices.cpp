#include "mapcontrol/control/mapobject/mapservices.h"

#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/labels/furniture.h"
#include "mapcontrol/engine/labels/hint.h"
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
  s.drawLatLonGrid = [](platform::Dc& dc, int32_t width, int32_t height, int32_t panelWidth, int32_t left) {
    mapengine::DrawLatLonGrid(dc, width, height, panelWidth, left);
  };
  s.drawScaleBar = [](platform::Dc& dc, int32_t x, int32_t y) { mapengine::DrawScaleBar(dc, x, y); };
  s.drawNorthArrow = [](platform::Dc& dc, int32_t x, int32_t y) { mapengine::DrawNorthArrow(dc, x, y); };
  s.drawCallout = [](platform::Dc& dc, const ShortStr& text, int32_t x, int32_t y) {
    mapengine::DrawCallout(dc, text, x, y);
  };
  s.hintTextAt = [](platform::Dc& dc, int16_t x, int16_t y) { return mapengine::HintTextAt(dc, x, y); };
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
