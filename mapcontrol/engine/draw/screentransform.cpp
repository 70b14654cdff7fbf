#include "mapcontrol/engine/draw/screentransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mapengine {
namespace {

MapUnit clampUnits(int64_t v) { return static_cast<MapUnit>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Pixels per map unit turned into a map-unit distance of 32000 pixels; no limit without a scale.
int64_t unitsFor32000(double scale) {
  if (!(scale > 0)) return INT32_MAX;
  int32_t r = 0;
  return roundToInt32(32000.0 / scale, &r) ? r : INT32_MAX;
}

int32_t roundOrOne(double v) {
  int32_t r = 0;
  return roundToInt32(v, &r) ? r : 1;
}

void compute(RenderState& rs) {
  const TViewRec& v = CurView();
  ScreenTransform& t = rs.transform;
  const int64_t rx = unitsFor32000(v.ScaleX), ry = unitsFor32000(v.ScaleY);
  t.GdiLimitX[0] = clampUnits(v.Left - rx);
  t.GdiLimitX[1] = clampUnits(v.Left + rx);
  t.GdiLimitY[0] = clampUnits(v.Bottom - ry);
  t.GdiLimitY[1] = clampUnits(v.Bottom + ry);
  t.HalfX = clampUnits((int64_t{v.Right} - v.Left) / 2);
  t.HalfY = clampUnits((int64_t{v.Top} - v.Bottom) / 2);
  const double angle = std::isfinite(rs.options.RotationAngle) ? rs.options.RotationAngle : 0.0;
  // Within one turn, so that adding the angle to another stays far inside the integer range.
  t.RotationDegrees = SafeRound(std::fmod(angle * 180.0 / std::numbers::pi, 360.0));
  t.MapRotated = t.RotationDegrees != 0;
  t.CosA = heldReal6(std::cos(angle));
  t.SinA = heldReal6(std::sin(angle));
  t.CosNeg = heldReal6(std::cos(-angle));
  t.SinNeg = heldReal6(std::sin(-angle));
  t.InvAspect = v.Aspect != 0 ? 1.0 / v.Aspect : 1.0;
  t.PivotX = double(t.HalfX) * v.ScaleX;
  t.PivotY = double(t.HalfY) * v.ScaleY;
  rs.transformView = v;
  rs.transformAngle = rs.options.RotationAngle;
  rs.transformValid = true;
}

}  // namespace

const ScreenTransform& CurrentTransform() {
  RenderState& rs = renderState();
  // A NaN angle or scale never compares equal: such a view is recomputed each time, which is
  // harmless.
  if (!rs.transformValid || !(rs.transformView == CurView()) || rs.transformAngle != rs.options.RotationAngle)
    compute(rs);
  return rs.transform;
}

void PrepareViewTransform() {
  TViewRec& v = CurView();
  int32_t w = 0, h = 0;
  if (v.ScaleX > 0 && roundToInt32(v.DrawWidth / v.ScaleX + 0.5, &w)) v.Right = clampUnits(int64_t{v.Left} + w);
  if (v.ScaleY > 0 && roundToInt32(v.DrawHeight / v.ScaleY + 0.5, &h)) v.Top = clampUnits(int64_t{v.Bottom} + h);
  compute(renderState());
}

void WorldToScreenD(double x, double y, int32_t& sx, int32_t& sy) {
  const ScreenTransform& t = CurrentTransform();
  const TViewRec& v = CurView();
  double px = (x - v.Left) * v.ScaleX;
  double py = (v.Top - y) * v.ScaleY;
  if (t.MapRotated) {
    const double ex = px - t.PivotX, ey = py - t.PivotY;
    px = t.CosA * ex - t.SinA * ey + t.PivotX;
    py = t.SinA * ex + t.CosA * ey + t.PivotY;
  }
  sx = roundOrOne(px);
  sy = roundOrOne(py);
}

void WorldToScreen(MapUnit x, MapUnit y, int32_t& sx, int32_t& sy) { WorldToScreenD(x, y, sx, sy); }

void UnrotateScreenPoint(int32_t sx, int32_t sy, int32_t& ux, int32_t& uy) {
  const ScreenTransform& t = CurrentTransform();
  if (!t.MapRotated) {
    ux = sx;
    uy = sy;
    return;
  }
  const double ex = sx - t.PivotX, ey = sy - t.PivotY;
  ux = roundOrOne(t.CosNeg * ex - t.SinNeg * ey + t.PivotX);
  uy = roundOrOne(t.CosNeg * ey + t.SinNeg * ex + t.PivotY);
}

double ClampToGdiLimitX(double x) {
  const ScreenTransform& t = CurrentTransform();
  if (std::isnan(x)) return t.GdiLimitX[0];
  return std::clamp(x, double(t.GdiLimitX[0]), double(t.GdiLimitX[1]));
}

double ClampToGdiLimitY(double y) {
  const ScreenTransform& t = CurrentTransform();
  if (std::isnan(y)) return t.GdiLimitY[0];
  return std::clamp(y, double(t.GdiLimitY[0]), double(t.GdiLimitY[1]));
}

}  // namespace mapengine
