#include "mapcontrol/engine/userdata/userdraw.h"

#include <algorithm>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/render/drawrecord.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/userdata/streetedit.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

// The view rectangle in map units; on a turned map the square that holds the turned view.
void viewBox(MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2) {
  const TViewRec& v = CurView();
  x1 = v.Left, y1 = v.Bottom, x2 = v.Right, y2 = v.Top;
  if (!CurrentTransform().MapRotated) return;
  const int64_t cx = (int64_t(v.Left) + v.Right) / 2, cy = (int64_t(v.Bottom) + v.Top) / 2;
  const int64_t half = std::max(int64_t(v.Right) - v.Left, int64_t(v.Top) - v.Bottom);  // covers the turned view
  auto clamp = [](int64_t z) { return MapUnit(std::clamp<int64_t>(z, INT32_MIN, INT32_MAX)); };
  x1 = clamp(cx - half), x2 = clamp(cx + half), y1 = clamp(cy - half), y2 = clamp(cy + half);
}

}  // namespace

bool UserStreetInView(const TUserStreet& s) {
  MapUnit x1, y1, x2, y2;
  viewBox(x1, y1, x2, y2);
  return s.maxX >= x1 && s.minX <= x2 && s.maxY >= y1 && s.minY <= y2;
}

void DrawUserStreetShape(platform::Dc& dc, const TUserStreet& s) {
  MapUnit pts[StreetEditBuffer::kMaxPoints][2];
  const int n = int(std::min<size_t>(s.points.size(), StreetEditBuffer::kMaxPoints));
  for (int k = 0; k < n; ++k) {
    pts[k][0] = s.points[size_t(k)].x;
    pts[k][1] = s.points[size_t(k)].y;
  }
  ShortStr name = s.name;
  UpperStr(name);
  DrawStreetShape(dc, name, pts, s.roadType, n);
}

void DrawUserStreets(platform::Dc& dc, int mode) {
  if (!(CurView().ScaleX >= ScaleForMiles(130))) return;
  // While streets are edited, the road classes show as plain thin lines of the editing colours
  // (the pass puts the styles back at its end).
  if (MapHost* host = engine().MapObject(); host && host->mapMode() == MdStreet) {
    auto& styles = featureClasses().ClassStyles;
    for (int c = 9; c <= 10; ++c) styles[size_t(c)].Style = 0x040B;
    for (int c = 11; c <= 14; ++c) styles[size_t(c)].Style = 0x000B;
  }
  const RenderHooks& hooks = renderer().hooks;
  for (const TUserStreet& s : userStreetState().streets) {
    if (s.points.empty() || !UserStreetInView(s)) continue;
    if (s.roadType == kLabelRoadType) {
      // A one-point entry is a label; the map pass draws streets only (mode 1).
      if (mode != 0 || !hooks.queuePlaceLabel) continue;
      ShortStr name = s.name;
      UpperStr(name);
      int32_t x = 0, y = 0;
      WorldToScreen(s.points[0].x, s.points[0].y, x, y);
      hooks.queuePlaceLabel(dc, ShortStr(" ") + name, x, y);
    } else if (mode == 1) {
      DrawUserStreetShape(dc, s);
    }
  }
}

void DrawUserCities(platform::Dc& dc, int) {
  if (!(CurView().ScaleX >= ScaleForMiles(131))) return;
  const RenderHooks& hooks = renderer().hooks;
  if (!hooks.offerPlaceName) return;
  const TViewRec& v = CurView();
  for (const TUserCity& c : userStreetState().cities) {
    if (c.type != kLabelRoadType || !(v.Left < c.x && c.x < v.Right && v.Bottom < c.y && c.y < v.Top)) continue;
    int32_t x = 0, y = 0;
    WorldToScreen(c.x, c.y, x, y);
    // The place-name rule may drop the label at this scale or give it a size mark.
    hooks.offerPlaceName(dc, c.name, c.population, x, y);
  }
}

}  // namespace mapengine
