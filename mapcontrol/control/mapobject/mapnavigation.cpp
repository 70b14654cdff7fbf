// The map object's view navigation: zoom, pan, fit and turn the engine's view, then repaint; the
// scale properties; and the conversions between degrees, map units and pixels. Degrees become
// map units by Round(degrees x 15625), map units degrees by x 0.000064.
#include <QCursor>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/overlays.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/trigtables.h"
#include "mapcontrol/engine/viewport.h"

namespace mapcontrol {
namespace {

using mapengine::CurView;
using mapengine::DegToUnits;
using mapengine::kDegPerUnit;
using mapengine::ShortStr;
using mapengine::TViewRec;

// Miles (or kilometres) per screen inch at the view centre: the miles-per-inch formula is its own
// inverse, so the view's conversion of ScaleX gives the miles.
double milesPerInch() {
  const double s = CurView().ScaleX;
  return s > 0 ? mapengine::ViewScaleForMiles(s) : 0;
}

double cutToHundredths(double v) { return std::trunc(v * 100) / 100; }

// The round distance of the scale bar at the view centre: 10, 5, 3 or 2 times a decade from 100
// down to 0.0001, the one nearest to what one inch shows and at most 1.25 times it; in kilometres
// with the kilometre unit. Nothing when the view has no scale.
std::optional<double> scaleBarDistance(bool km) {
  const TViewRec& v = CurView();
  if (std::fabs(v.ScaleX) < 1e-10) return std::nullopt;
  const double latitude = (double(v.Bottom) + v.Top) * 0.5 * kDegPerUnit;
  const double degreesPerInch = mapengine::engine().coord.ScreenPPI / v.ScaleX * kDegPerUnit;
  if (degreesPerInch == 0) return std::nullopt;
  double m = degreesPerInch * std::numbers::pi / 180 * mapengine::kEarthRadiusMiles *
             std::cos(latitude * std::numbers::pi / 180);
  if (km) m *= 1.609344;
  if (!(m > 0)) return std::nullopt;
  double distance = m, best = 100;
  for (double decade : {100.0, 10.0, 1.0, 0.1, 0.01, 0.001, 0.0001}) {
    for (double step : {10.0, 5.0, 3.0, 2.0}) {
      const double c = decade * step, ratio = c / m;
      if (ratio <= 1.25 && std::fabs(ratio - 1) < best) {
        distance = c;
        best = std::fabs(ratio - 1);
      }
    }
  }
  return distance;
}

int16_t saturate16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

// ---- zoom and pan

void TVxObject::ZoomIn() {
  mapengine::ViewZoomIn();
  RepaintNow();
}

void TVxObject::ZoomOut() {
  mapengine::ViewZoomOut();
  RepaintNow();
}

void TVxObject::ZoomLast() {
  mapengine::SwapPrevView();
  RepaintNow();
}

void TVxObject::ZoomAll() {
  mapengine::ViewUSA();
  RepaintNow();
}

void TVxObject::ZoomNorthAmerica() {
  mapengine::ViewNorthAmerica();
  RepaintNow();
}

void TVxObject::ZoomWindow(double x1, double y1, double x2, double y2) {
  mapengine::SetViewExtent(DegToUnits(x1), DegToUnits(y1), DegToUnits(x2), DegToUnits(y2), 1.0);
  RepaintNow();
}

void TVxObject::ZoomIWindow(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  mapengine::SetViewExtent(mapengine::ScreenToWorldX(x1), mapengine::ScreenToWorldY(y1), mapengine::ScreenToWorldX(x2),
                           mapengine::ScreenToWorldY(y2), 1.0);
  RepaintNow();
}

void TVxObject::ZoomOverlay() {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!mapengine::OverlayExtent(x1, y1, x2, y2)) return;
  mapengine::SetViewExtent(mapengine::SafeRoundDbl(x1), mapengine::SafeRoundDbl(y1), mapengine::SafeRoundDbl(x2),
                           mapengine::SafeRoundDbl(y2), 1.1);
  RepaintNow();
}

void TVxObject::ZoomUnderlay() {
  MapUnit x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const auto& box = mapServices().underlayBox;
  if (!box || !box(x1, y1, x2, y2)) return;  // no underlay: not even a repaint
  mapengine::SetViewExtent(x1, y1, x2, y2, 1.0);
  RepaintNow();
}

void TVxObject::ZoomPan(int32_t i) {
  int sx = 0, sy = 0;
  if (i & 1) sx = -1;
  if (i & 2) sx = 1;
  if (i & 4) sy = 1;
  if (i & 8) sy = -1;
  TViewRec& v = CurView();
  const int64_t dx = std::llround((double(v.Right) - v.Left) * 0.75);
  const int64_t dy = std::llround((double(v.Top) - v.Bottom) * 0.75);
  mapengine::SavePrevView();
  const auto clamp = [](int64_t u) { return static_cast<MapUnit>(std::clamp<int64_t>(u, INT32_MIN, INT32_MAX)); };
  if (v.ScaleX > 0 && v.ScaleY > 0) mapengine::ViewSetOrigin(clamp(v.Left + sx * dx), clamp(v.Bottom + sy * dy));
  RepaintNow();
}

void TVxObject::CenterView(int32_t x, int32_t y) {
  mapengine::ViewCenterOnPixel(x, y);
  RepaintNow();
}

void TVxObject::GotoPoint(double lon, double lat) {
  mapengine::ViewGotoPoint(DegToUnits(lon), DegToUnits(lat));
  RepaintNow();
}

void TVxObject::Rotate(double degrees) {
  // Whole turns change nothing of the picture: taken within one turn, the angle stays in the range
  // that the drawing's whole degrees are computed in.
  if (!std::isfinite(degrees)) return;
  mapengine::renderState().options.RotationAngle = std::fmod(degrees, 360.0) * std::numbers::pi / 180;
  RepaintNow();
}

void TVxObject::ResizeCtl(int32_t w, int32_t h) {
  TViewRec& v = CurView();
  // Absolute sizes; the most negative value has no positive counterpart and takes the largest.
  v.WindowWidth = v.DrawWidth = static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{w}), INT32_MAX));
  v.WindowHeight = v.DrawHeight = static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{h}), INT32_MAX));
  mapengine::SetViewExtent(v.Left, v.Bottom, v.Right, v.Top, 1.0);
  RepaintNow();
}

// ---- view properties

double TVxObject::LonLeft() const { return CurView().Left * kDegPerUnit; }
double TVxObject::LonRight() const { return CurView().Right * kDegPerUnit; }
double TVxObject::LatBottom() const { return CurView().Bottom * kDegPerUnit; }
double TVxObject::LatTop() const { return CurView().Top * kDegPerUnit; }

double TVxObject::Scale() const { return std::round(CurView().ScaleX * 1000000) * 0.000001; }

void TVxObject::setScale(double s) {
  // Compared with the view, not with the last value written: after the user zoomed, writing the
  // same scale again brings it back.
  if (s == CurView().ScaleX || !std::isfinite(s)) return;
  mapengine::SavePrevView();
  mapengine::ViewSetScale(s);
  lastScale_ = CurView().ScaleX;
  const double miles = milesPerInch();
  int best = 0;
  for (int i = 1; i < 16; ++i)
    if (std::fabs(kMagnitudeMiles[i] - miles) < std::fabs(kMagnitudeMiles[best] - miles)) best = i;
  magnitudeIndex_ = best;
  invalidate(QRect(), false);
}

double TVxObject::Miles() const { return cutToHundredths(milesPerInch()); }

void TVxObject::setMiles(double m) {
  if (!dataLoaded_ && !IsDesigning()) return;
  const bool designing = IsDesigning();
  mapengine::TraceLine(std::string("Miles ") + (designing ? "1" : "0"));
  if (!std::isfinite(m) || m <= 0) return;
  mapengine::SavePrevView();
  mapengine::ViewSetMilesPerInch(std::trunc(m * 100) * 0.01);
  viewChanged_ = true;
  invalidate(QRect(), false);
}

double TVxObject::Kms() const { return cutToHundredths(milesPerInch() * 1.609344); }

void TVxObject::setKms(double k) { setMiles(k * 0.6213711922373339696); }

int32_t TVxObject::Magnitude() {
  const std::optional<double> r = scaleBarDistance(mapUnits_ == TMapunit::Mukm);
  int32_t result = 15;
  if (r) {
    for (int32_t i = 0; i < 16; ++i) {
      if (kMagnitudeMiles[i] < *r + 0.001) {
        result = i;
        break;
      }
    }
  }
  magnitudeIndex_ = result;
  return result;
}

void TVxObject::setMagnitude(int32_t v) {
  if (v < 0 || v > 15 || resetViewPending_) return;
  TViewRec& cur = CurView();
  const double oldScale = cur.ScaleX;
  const double scale = mapengine::CenterScaleForMiles(kMagnitudeMiles[v]);
  // Compared with the view: a value the view already shows does nothing, one the user zoomed
  // away from applies again.
  if (scale == oldScale || !std::isfinite(scale) || scale <= 0 || !(cur.Aspect > 0)) return;
  mapengine::SavePrevView();
  magnitudeIndex_ = v;
  cur.ScaleX = scale;
  cur.ScaleY = scale / cur.Aspect;
  const int64_t cx = (int64_t{cur.Left} + cur.Right) / 2, cy = (int64_t{cur.Bottom} + cur.Top) / 2;
  const int64_t hw = mapengine::SafeRoundDbl(cur.WindowWidth / cur.ScaleX * 0.5);
  const int64_t hh = mapengine::SafeRoundDbl(cur.WindowHeight / cur.ScaleY * 0.5);
  const auto clamp = [](int64_t u) { return static_cast<MapUnit>(std::clamp<int64_t>(u, INT32_MIN, INT32_MAX)); };
  cur.Left = clamp(cx - hw);
  cur.Right = clamp(cx + hw);
  cur.Bottom = clamp(cy - hh);
  cur.Top = clamp(cy + hh);
  if (cur.ScaleX != oldScale) Redraw();
}

double TVxObject::Screen_Aspect() const { return CurView().Aspect; }

void TVxObject::setScreen_Aspect(double a) {
  if (a == CurView().Aspect) return;
  // The vertical scale follows at once: the paint puts back the view it saved, so a scale left
  // for the next load would be lost again.
  if (!mapengine::SetViewAspect(a)) return;
  if (IsDesigning()) {
    (void)autoSaveConfig();
    ZoomAll();
  } else {
    viewChanged_ = true;
    invalidate(QRect(), false);
  }
}

// ---- conversions

int32_t TVxObject::LL2int(double lon, double lat) const {
  int32_t sx = 0, sy = 0;
  mapengine::WorldToScreen(DegToUnits(lon), DegToUnits(lat), sx, sy);
  // Saturated: a point far off the screen stays off it instead of wrapping onto it.
  const uint16_t x = static_cast<uint16_t>(saturate16(sx)), y = static_cast<uint16_t>(saturate16(sy));
  return static_cast<int32_t>((uint32_t{x} << 16) | y);
}

int32_t TVxObject::Lat2Int(double lat) const { return mapengine::WorldToScreenYR(double(DegToUnits(lat))); }

int32_t TVxObject::Lon2Int(double lon) const { return mapengine::WorldToScreenXR(double(DegToUnits(lon))); }

double TVxObject::Int2Lat(int32_t row) const { return double(int64_t{mapengine::ScreenToWorldY(row)} * 64) * 0.000001; }

double TVxObject::Int2Lon(int32_t column) const {
  return double(int64_t{mapengine::ScreenToWorldX(column)} * 64) * 0.000001;
}

ShortStr TVxObject::LonLatStr(double lon, double lat) const {
  return mapengine::CoordPairToText(DegToUnits(lon), DegToUnits(lat), static_cast<int32_t>(Coords()));
}

ShortStr TVxObject::DMS(double value) const { return mapengine::FmtCoord(value * mapengine::kUnitsPerDeg); }

int32_t TVxObject::HeadsUp(double x1, double y1, double x2, double y2) const {
  const int32_t h = mapengine::SafeRoundDbl(mapengine::HeadingOf(x2 - x1, y2 - y1));
  int32_t r = 90 - h;
  if (r < 0) r += 360;
  return r;
}

int32_t TVxObject::Distance(double x1, double y1, double x2, double y2) const {
  return mapengine::SafeRoundDbl(
      mapengine::SphereDistance(DegToUnits(x1), DegToUnits(y1), DegToUnits(x2), DegToUnits(y2)) * 1000);
}

double TVxObject::Xcord() const {
  if (IsDesigning()) return 0;
  QPoint p = mapFromGlobal(QCursor::pos());
  if (mapengine::CurrentTransform().MapRotated) {
    int32_t ux = 0, uy = 0;
    mapengine::UnrotateScreenPoint(p.x(), p.y(), ux, uy);
    p = QPoint(ux, uy);
  }
  return mapengine::ScreenToWorldXR(p.x()) * kDegPerUnit;
}

double TVxObject::Ycord() const {
  if (IsDesigning()) return 0;
  QPoint p = mapFromGlobal(QCursor::pos());
  if (mapengine::CurrentTransform().MapRotated) {
    int32_t ux = 0, uy = 0;
    mapengine::UnrotateScreenPoint(p.x(), p.y(), ux, uy);
    p = QPoint(ux, uy);
  }
  return mapengine::ScreenToWorldYR(p.y()) * kDegPerUnit;
}

}  // namespace mapcontrol
