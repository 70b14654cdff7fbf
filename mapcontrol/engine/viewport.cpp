#include "mapcontrol/engine/viewport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"

namespace mapengine {
namespace {

ViewState& vs() { return engine().view; }

// Map-unit sums are done in 64 bits and brought back saturated, so that an absurd view gives a
// clamped rectangle instead of a wrapped one.
MapUnit clampUnits(int64_t v) {
  return static_cast<MapUnit>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool drawable(const TViewRec& v) { return v.DrawWidth > 0 && v.DrawHeight > 0 && v.ScaleX > 0 && v.ScaleY > 0; }

void centreOn(MapUnit x, MapUnit y) {
  TViewRec& v = CurView();
  if (v.ScaleX == 0 || v.ScaleY == 0) return;
  const ViewState& s = vs();
  ViewSetOrigin(clampUnits(int64_t{x} - SafeRoundDbl(((int64_t{v.DrawWidth} + s.DockLeft) / 2) / v.ScaleX)),
                clampUnits(int64_t{y} - SafeRoundDbl(((int64_t{v.DrawHeight} - s.DockTop) / 2) / v.ScaleY)));
}

}  // namespace

TViewRec& CurView() { return engine().view.cur(); }

MapUnit ScreenToWorldX(int32_t px) {
  const TViewRec& v = CurView();
  int32_t d = 0;
  if (v.ScaleX == 0 || !roundToInt32(px / v.ScaleX, &d)) return 0;
  const int64_t r = int64_t{v.Left} + d;
  return r < INT32_MIN || r > INT32_MAX ? 0 : static_cast<MapUnit>(r);
}

MapUnit ScreenToWorldY(int32_t py) {
  const TViewRec& v = CurView();
  int32_t d = 0;
  if (v.ScaleY == 0 || !truncToInt32(py / v.ScaleY, &d)) return 1;
  const int64_t r = int64_t{v.Top} - d;
  return r < INT32_MIN || r > INT32_MAX ? 1 : static_cast<MapUnit>(r);
}

int32_t FlipY(int32_t y) { return clampUnits(int64_t{CurView().DrawHeight} - y); }

void SavePrevView() { vs().slot(VsPrevious) = vs().slot(VsCurrent); }

void SwapPrevView() {
  ViewState& s = vs();
  s.slot(VsStored) = s.slot(VsCurrent);
  s.slot(VsCurrent) = s.slot(VsPrevious);
  s.slot(VsPrevious) = s.slot(VsStored);
}

void StoreView() { vs().slot(VsStored) = vs().slot(VsCurrent); }
void RestoreView() { vs().slot(VsCurrent) = vs().slot(VsStored); }
void StoredToPrevView() { vs().slot(VsPrevious) = vs().slot(VsStored); }

void ViewCopySlot(int dst, int src) {
  if (dst >= 1 && dst <= 3 && src >= 1 && src <= 3) vs().slot(dst) = vs().slot(src);
  ViewHook();
}

void ViewHook() {}

void SetRegionBounds() { vs().RegionBounds = {-2734375, -750000, 15625, 1328125}; }

bool SetViewAspect(double aspect) {
  if (!(std::isfinite(aspect) && aspect > 0)) {
    NoteError();
    return false;
  }
  TViewRec& v = CurView();
  v.Aspect = aspect;
  v.ScaleY = v.ScaleX / aspect;
  return true;
}

void ViewSetScale(double s) {
  TViewRec& v = CurView();
  s = std::min(s, ScaleForMiles(0.025));  // never less than 0.025 miles per inch
  v.ScaleX = s;
  if (v.ScaleX > 10) v.ScaleX = 10;
  const double m = heldReal6(v.DrawWidth * kDegPerUnit / 127.0);  // 127 degrees across
  if (m > s) v.ScaleX = m;
  v.ScaleY = v.ScaleX / v.Aspect;
}

void ViewSetOrigin(MapUnit x, MapUnit y) {
  TViewRec& v = CurView();
  const TRegionBounds& r = vs().RegionBounds;
  const int64_t w = SafeRoundDbl(v.DrawWidth / v.ScaleX);
  int64_t ox = std::max<int64_t>(x, r.MinX);
  if (ox + w > r.MaxX) ox = r.MaxX - w;
  const int64_t h = SafeRoundDbl(v.DrawHeight / v.ScaleY);
  int64_t oy = std::max<int64_t>(y, r.MinY);
  if (oy + h > r.MaxY) oy = r.MaxY - h;
  v.Left = clampUnits(ox);
  v.Bottom = clampUnits(oy);
  v.Right = clampUnits(ox + w);
  v.Top = clampUnits(oy + h);
}

void ViewCenterOn(MapUnit x, MapUnit y) {
  const TViewRec& v = CurView();
  ViewSetOrigin(clampUnits(int64_t{x} - SafeRoundDbl(v.WindowWidth / v.ScaleX * 0.5 + 0.5)),
                clampUnits(int64_t{y} - SafeRoundDbl(v.WindowHeight / v.ScaleY * 0.5 + 0.5)));
}

void SetViewExtent(MapUnit x1, MapUnit y1, MapUnit x2, MapUnit y2, double factor) {
  SavePrevView();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int32_t w = SafeRound((double(x2) - x1) * factor);
  const int32_t h = SafeRound((double(y2) - y1) * factor);
  const auto cx = static_cast<MapUnit>((int64_t{x1} + x2) / 2);
  const auto cy = static_cast<MapUnit>((int64_t{y1} + y2) / 2);
  if (w == 0 || h == 0) return;
  Engine& e = engine();
  e.EngineError = false;
  ViewCopySlot(VsStored, VsCurrent);
  TViewRec& v = CurView();
  const int32_t dockTop = vs().DockTop;
  const double sx = std::fabs(double(v.DrawWidth) / w);
  const double sy = std::fabs((double(v.DrawHeight) - dockTop) / h) * v.Aspect;
  ViewSetScale(std::min(sx, sy));
  e.EngineError = false;
  ViewSetOrigin(clampUnits(int64_t{cx} - SafeRoundDbl(v.DrawWidth / v.ScaleX * 0.5)),
                clampUnits(int64_t{cy} - SafeRoundDbl((double(v.DrawHeight) - dockTop) / v.ScaleY * 0.5)));
  if (e.EngineError) ViewCopySlot(VsCurrent, VsStored);
  ViewHook();
}

void SetViewExtentDeg(double x1, double y1, double x2, double y2) {
  SetViewExtent(DegToUnits(x1), DegToUnits(y1), DegToUnits(x2), DegToUnits(y2), 1.0);
}

void ViewFitRect(MapUnit x, MapUnit y, MapUnit w, MapUnit h) {
  // A rectangle without width or height has no scale to fit (zooming a drawing of a pixel or
  // two at the largest scale asks for one): the view stays as it is.
  if (w == 0 || h == 0) return;
  TViewRec& v = CurView();
  const double old = v.ScaleX;
  if (std::fabs(double(w)) > std::fabs(double(h) * v.Aspect))
    ViewSetScale(std::fabs(double(v.DrawWidth) / w));
  else
    ViewSetScale(std::fabs(double(v.DrawHeight) / h) * v.Aspect);
  if (v.ScaleX == 0) ViewSetScale(1.0);
  if (v.ScaleX != old) ViewSetOrigin(w > 0 ? x : clampUnits(int64_t{x} + w), h > 0 ? y : clampUnits(int64_t{y} + h));
}

void ViewZoomIn() {
  TViewRec& v = CurView();
  if (!drawable(v)) return;  // an empty drawing or no scale yet: nothing to zoom
  const int64_t w = int64_t{ScreenToWorldX(v.DrawWidth)} - v.Left;
  const int64_t h = int64_t{v.Top} - v.Bottom;
  if (w / 2 == 0 || h / 2 == 0) return;
  SavePrevView();
  ViewFitRect(clampUnits(v.Left + w / 4), clampUnits(v.Bottom + h / 4), clampUnits(w / 2), clampUnits(h / 2));
}

void ViewZoomOut() {
  TViewRec& v = CurView();
  if (!drawable(v)) return;
  const int64_t w = int64_t{ScreenToWorldX(v.DrawWidth)} - v.Left;
  const int64_t h = int64_t{v.Top} - v.Bottom;
  if (w == 0 || h == 0) return;
  SavePrevView();
  ViewFitRect(clampUnits(v.Left - w / 2), clampUnits(v.Bottom - h / 2), clampUnits(2 * w), clampUnits(2 * h));
}

void ViewGotoPoint(MapUnit x, MapUnit y) {
  SavePrevView();
  centreOn(x, y);
}

void ViewCenterOnPixel(int32_t px, int32_t py) {
  SavePrevView();
  const TViewRec& v = CurView();
  if (v.ScaleX == 0 || v.ScaleY == 0) return;
  centreOn(ScreenToWorldX(px), ScreenToWorldY(py));
}

void ViewSetMilesPerInch(double miles) {
  TViewRec& v = CurView();
  const double old = v.ScaleX;
  for (int pass = 0; pass < 2; ++pass) {
    const int64_t cx = v.Left + (int64_t{v.Right} - v.Left) / 2;
    const int64_t cy = v.Bottom + (int64_t{v.Top} - v.Bottom) / 2;
    v.ScaleX = ScaleForMiles(miles);
    v.ScaleY = v.ScaleX / v.Aspect;
    const int64_t hw = SafeRoundDbl(v.DrawWidth / v.ScaleX * 0.5);
    const int64_t hh = SafeRoundDbl(v.DrawHeight / v.ScaleY * 0.5);
    v.Left = clampUnits(cx - hw);
    v.Bottom = clampUnits(cy - hh);
    v.Right = clampUnits(cx + hw);
    v.Top = clampUnits(cy + hh);
  }
  if (v.ScaleX != old) ViewSetScale(v.ScaleX);
}

void ViewUSA() { SetViewExtent(-130 * 15625, 24 * 15625, -60 * 15625, 51 * 15625, 1.0); }

void ViewNorthAmerica() { SetViewExtent(-180 * 15625, 0, -45 * 15625, 85 * 15625, 1.0); }

void FullView() {
  const TSavedExtent& s = vs().SavedExtent;
  if (s.x1 != 0)
    SetViewExtent(s.x1, s.y1, s.x2, s.y2, 1.0);
  else
    ViewUSA();
}

}  // namespace mapengine
