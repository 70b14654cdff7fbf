#include "mapcontrol/engine/render/hittest.h"

#include <algorithm>

#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/render/drawrecord.h"
#include "mapcontrol/engine/render/rendererstate.h"

namespace mapengine {

void BeginHitTest(int32_t x, int32_t y) {
  RenderState& rs = renderState();
  RendererState& r = renderer();
  rs.HitX = int16_t(std::clamp<int32_t>(x, -32768, 32767));
  rs.HitY = int16_t(std::clamp<int32_t>(y, -32768, 32767));
  rs.HitTestMode = true;
  rs.HitFound = false;
  r.DeferralMode = false;
  ClearCasedLines();
  // A pen cached on another context is forgotten: the hit test selects none, so its release at the
  // end selects nothing either.
  ForgetPenCache();
  // The records are tested against the view as it is now, whatever the last pass drew.
  r.DrawView = CurView();
  mapFiles().ViewTestRect(r.DrawView.Left, r.DrawView.Bottom, r.DrawView.Right, r.DrawView.Top);
  SetLineMode(LmHitTest);
}

void BeginHitTestAt(double lon, double lat) {
  // The point goes through the drawing's own transform, so a turned map is tested where it is drawn.
  int32_t sx = 0, sy = 0;
  WorldToScreenD(lon * kUnitsPerDeg, lat * kUnitsPerDeg, sx, sy);
  BeginHitTest(sx, sy);
}

bool HitTestRecord(platform::Dc& dc, const void* record) {
  RenderState& rs = renderState();
  rs.HitFound = false;
  DrawDisplayRecord(dc, record);
  return rs.HitFound;
}

void HighlightRecord(platform::Dc& dc, const void* record) {
  RenderState& rs = renderState();
  const int32_t saved = rs.LineMode;
  const bool found = rs.HitFound;
  SetLineMode(LmHighlight);
  DrawDisplayRecord(dc, record);
  SetLineMode(saved);
  rs.HitFound = found;
}

void EndHitTest(platform::Dc& dc) {
  RenderState& rs = renderState();
  ReleasePenCache(dc);
  rs.HitTestMode = false;
  SetLineMode(LmScreen);
}

}  // namespace mapengine
