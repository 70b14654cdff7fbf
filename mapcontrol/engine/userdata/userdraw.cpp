#include "mapcontrol/engine/userdata/userdraw.h"

#include <algorithm>
#include <vector>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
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
  std::vector<platform::Point> pts(s.points.size());
  for (size_t k = 0; k < s.points.size(); ++k) WorldToWindow(s.points[k].x, s.points[k].y, pts[k].x, pts[k].y);
  if (renderState().HitTestMode) {
    DrawOverlayPolyline(dc, pts.data(), int(pts.size()));
    return;
  }
  const uint8_t code = s.roadType;
  const int cls = code > 40 ? featureClasses().FeatureClass[code] : code;
  const platform::Pen pen = dc.selectPen(
      platform::Pen(platform::PenStyle::Solid, 1, ColorOfCode(featureClasses().ClassStyles[size_t(cls)].Style & 0xFF)));
  DrawPolyline(dc, pts.data(), int(pts.size()));
  dc.selectPen(pen);
}

void DrawUserStreets(platform::Dc& dc, int mode) {
  if (!(CurView().ScaleX >= ScaleForMiles(130))) return;
  if (MapHost* host = engine().MapObject(); host && host->mapMode() == MdStreet) {
    auto& styles = featureClasses().ClassStyles;
    for (int c = 9; c <= 10; ++c) styles[size_t(c)].Style = 0x040B;
    for (int c = 11; c <= 14; ++c) styles[size_t(c)].Style = 0x000B;
  }
  for (const TUserStreet& s : userStreetState().streets) {
    if (s.points.empty() || !UserStreetInView(s)) continue;
    if (s.roadType == kLabelRoadType) continue;  // one-point entries are labels, drawn with mode 0
    if (mode == 1) DrawUserStreetShape(dc, s);
  }
}

void DrawUserCities(platform::Dc&, int) {
  if (!(CurView().ScaleX >= ScaleForMiles(131))) return;
}

}  // namespace mapengine
