#include "mapcontrol/engine/labels/furniture.h"

#include <cmath>
#include <numbers>
#include <string>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/planegeometry.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/draw/shapes.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/labels/labelwriter.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

using platform::ColorRef;
using platform::Dc;
using platform::Point;

constexpr double kScaleSteps[4] = {10, 5, 3, 2};
constexpr double kScaleDecades[7] = {100, 10, 1, 0.1, 0.01, 0.001, 0.0001};
constexpr int32_t kFeetSteps[8] = {1000, 500, 200, 100, 50, 20, 10, 5};
constexpr double kDecimalGrid[13] = {10, 5, 2, 1, 0.5, 0.25, 0.1, 0.05, 0.025, 0.01, 0.005, 0.0025, 0.001};
constexpr double kDmsGrid[13] = {10,       5,        2,        1,         0.5,       0.25,      1.0 / 6,
                                 1.0 / 12, 1.0 / 30, 1.0 / 60, 1.0 / 360, 1.0 / 720, 1.0 / 1440};

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The label fonts, set up by the render pass; a host may draw furniture before any pass.
const platform::Font& labelFont(int which) {
  RendererState& r = renderer();
  if (r.LabelFonts[size_t(which)].face.empty()) SetupLabelFonts(1.0);
  return r.LabelFonts[size_t(which)];
}

// A point of a shape given with y upwards, turned the way the map turns (clockwise on the screen
// for a positive angle) about (x, y).
Point turned(int32_t x, int32_t y, double px, double py) {
  const ScreenTransform& t = CurrentTransform();
  return {x + SafeRound(t.CosA * px + t.SinA * py), y + SafeRound(t.SinA * px - t.CosA * py)};
}

// Where the screen line through a and b meets the horizontal y = edge (horizontal) or the
// vertical x = edge.
bool meetEdge(Point a, Point b, bool horizontal, int32_t edge, Point& at) {
  int32_t x = 0, y = 0;
  const bool ok = horizontal ? IntersectLines(a.x, a.y, b.x, b.y, 0, edge, 1, edge, x, y)
                             : IntersectLines(a.x, a.y, b.x, b.y, edge, 0, edge, 1, x, y);
  at = {x, y};
  return ok;
}

}  // namespace

int32_t TextSizeOf(Dc& dc, const ShortStr& text) { return TextExtentOf(dc, EngineTextToUtf8(text.view())); }

void MovePenTo(Dc& dc, int32_t x, int32_t y) { dc.moveTo(x, y); }

void FillRectBrush(Dc& dc, const platform::Rect& rect, const platform::Brush& brush) {
  const platform::Rect r = rect.normalized();
  const platform::Brush old = dc.selectBrush(brush);
  dc.patBlt(r.left, r.top, r.width(), r.height(), platform::BlitOp::PatCopy);
  dc.selectBrush(old);
}

void SetPenColorCode(int32_t code) {
  RenderState& rs = renderState();
  rs.PatternColor = rs.BasicColors[size_t(code & 15)];
}

int32_t ScaleBarMiles(double& distance) {
  const int32_t ppi = engine().coord.ScreenPPI;
  const TViewRec& v = CurView();
  // A view without a positive scale (or at a pole, where an inch has no length) gets one inch.
  if (!(std::fabs(v.ScaleX) >= 1e-10) || !std::isfinite(v.ScaleX) || v.ScaleX < 0) return ppi;
  const double latitude = (double(v.Bottom) + v.Top) * 0.5 * kDegPerUnit;
  const double e = ppi / v.ScaleX * kDegPerUnit;
  if (e == 0) return ppi;
  double m = radians(e) * kEarthRadiusMiles * std::cos(radians(latitude));
  if (mapSettings().Unit == 2) m *= 1.609344;
  if (!(m > 0) || !std::isfinite(m)) return ppi;
  double best = 100;
  distance = m;
  for (double decade : kScaleDecades)
    for (double step : kScaleSteps) {
      const double c = heldReal6(decade * step);
      const double ratio = c / m;
      if (ratio <= 1.25 && std::fabs(ratio - 1) < best) {
        distance = c;
        best = std::fabs(ratio - 1);
      }
    }
  return SafeRound(ppi / m * distance);
}

void DrawScaleBar(Dc& dc, int32_t x, int32_t y) {
  double d = 0;
  int32_t w = ScaleBarMiles(d);
  if (!(d > 0)) return;
  const bool km = mapSettings().Unit == 2;
  ShortStr label;
  if (d >= 1) {
    label = ShortStr(" ") + FormatReal(d) + (km ? " km" : " mi");
  } else {
    const double dd = km ? 1000 * d : 5280 * d;
    int32_t step = 5;
    if (km) {
      step = dd > 500 ? 500 : 100;
    } else {
      for (int32_t s : kFeetSteps)
        if (s < dd) {
          step = s;
          break;
        }
    }
    const double rounded = std::trunc(dd / step + 0.5) * step;
    w = SafeRound(w * rounded / dd);
    label = ShortStr(" ") + FormatReal(rounded) + (km ? " m" : " ft");
  }
  label.cut(20);

  const int level = dc.save();
  dc.selectFont(labelFont(LabelFontE));
  const std::string text = EngineTextToUtf8(label.view());
  const int32_t th = dc.textExtent(text).height;
  const int32_t right = x + w, bottom = y + th + 2;
  const int32_t top = bottom - 2 * ((th + 2) / 2) + 1;
  const int32_t xm = (x + right) / 2, ym = bottom - (th / 2 + 1);
  const platform::Brush grey = platform::Brush::solid(platform::colors::grey);
  FillRectBrush(dc, {x, top, right, bottom}, platform::Brush::solid(platform::colors::white));
  FillRectBrush(dc, {x, top + 1, xm, ym}, grey);
  FillRectBrush(dc, {xm + 1, ym, right, bottom - 1}, grey);
  dc.frameRect({x, top, right, bottom}, platform::stockBrush(platform::StockObject::BlackBrush));
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  dc.moveTo(x, ym);
  dc.lineTo(right, ym);
  dc.moveTo(xm, bottom - 1);
  dc.lineTo(xm, top);
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  dc.setTextColour(platform::colors::black);
  dc.setBackgroundColour(platform::colors::white);
  dc.setBackgroundMode(platform::BackgroundMode::Opaque);
  dc.textOut(right, top, text);
  dc.restore(level);
}

void DrawNorthArrow(Dc& dc, int32_t x, int32_t y) {
  static constexpr int kOutline[13][2] = {{0, 44},   {6, 16},   {0, 22},  {0, -16}, {6, -22}, {6, -44}, {0, -38},
                                          {-6, -44}, {-6, -22}, {0, -16}, {0, 22},  {-6, 16}, {0, 44}};
  static constexpr int kShadeA[4][2] = {{0, 44}, {6, 16}, {0, 22}, {0, 44}};
  static constexpr int kShadeB[4][2] = {{0, -16}, {-6, -22}, {-6, -44}, {0, -38}};
  auto polygon = [&](const auto& table, const platform::Brush& brush) {
    Point pts[13];
    int n = 0;
    for (const auto& p : table) pts[n++] = turned(x, y, p[0], p[1]);
    const platform::Brush old = dc.selectBrush(brush);
    dc.polygon(pts, n);
    dc.selectBrush(old);
  };
  const int level = dc.save();
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  polygon(kOutline, platform::Brush::solid(platform::colors::white));
  const platform::Brush grey = platform::Brush::solid(platform::colors::grey);
  polygon(kShadeA, grey);
  polygon(kShadeB, grey);
  constexpr int r = 11;
  for (int i = 0; i <= 11; ++i) {
    if (i == 1) dc.selectPen(platform::Pen::null());
    const int g = i * 207 / r + 31;
    FillEllipse(dc, x + i - r - i / 2, y + i - r - i / 2, x + r - i - i / 2, y + r - i - i / 2, ColorRef::rgb(g, g, g));
  }
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.setTextAlign(platform::textalign::Centre | platform::textalign::Top);
  dc.setTextColour(platform::colors::white);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) dc.textOut(x + dx, y - 6 + dy, "N");
  dc.setTextColour(platform::colors::black);
  dc.textOut(x, y - 6, "N");
  dc.restore(level);
}

void DrawCallout(Dc& dc, const ShortStr& text, int32_t x, int32_t y) {
  const int level = dc.save();
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  dc.selectBrush(platform::Brush::solid(platform::colors::white));
  dc.selectFont(labelFont(LabelFontA));
  dc.setTextColour(platform::colors::black);
  const std::string utf8 = EngineTextToUtf8(text.view());
  const int32_t tw = dc.textExtent(utf8).width;
  const int32_t right = x + tw + 34;
  RenderState& rs = renderState();
  rs.CalloutCloseX = right - 16;
  rs.CalloutCloseY = y - 36;
  const Point pts[7] = {{x, y}, {x + 10, y - 20}, {x + 10, y - 35}, {right, y - 35}, {right, y - 20}, {x + 20, y - 20},
                        {x, y}};
  dc.polygon(pts, 7);
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  dc.textOut(x + 14, y - 33, utf8);
  dc.restore(level);
}

void DrawMarkCallout(Dc& dc) {
  const RenderState& rs = renderState();
  if (rs.MarkX == 0) return;
  int32_t sx = 0, sy = 0;
  WorldToScreen(rs.MarkX, rs.MarkY, sx, sy);
  DrawCallout(dc, mapSettings().LastStreet, sx, sy);
}

double GridStep(double widthDegrees, bool decimal, double& tableStep) {
  const double* table = decimal ? kDecimalGrid : kDmsGrid;
  const double target = widthDegrees / 5;
  // Below the finest step the finest step serves (a zero step would never end the lines).
  tableStep = table[12];
  for (int i = 0; i < 13; ++i)
    if (table[i] < target) {
      tableStep = table[i];
      break;
    }
  const double step = tableStep * std::trunc(target / tableStep + 0.5);
  return step > 0 && std::isfinite(step) ? step : tableStep;
}

void DrawLatLonGrid(Dc& dc, int32_t width, int32_t height, int32_t panelWidth, int32_t left) {
  RenderState& rs = renderState();
  if (!rs.options.ShowGrid) return;
  const TViewRec& v = CurView();
  const ScreenTransform& t = CurrentTransform();
  CoordState& coord = engine().coord;
  const bool decimal = coord.CoordMode == CmDecimal;
  const double leftDeg = v.Left * kDegPerUnit, rightDeg = v.Right * kDegPerUnit;
  const double bottomDeg = v.Bottom * kDegPerUnit, topDeg = v.Top * kDegPerUnit;
  if (!(rightDeg > leftDeg) || !(topDeg > bottomDeg)) return;
  double tableStep = 0;
  const double step = GridStep(rightDeg - leftDeg, decimal, tableStep);
  coord.CoordDecimals = decimal ? (step >= 1      ? 0
                                   : step >= 0.1  ? 1
                                   : step >= 0.01 ? 2
                                                  : 3)
                                : (tableStep <= 1.0 / 6 ? 3 : 2);
  const int32_t rotation = ((t.RotationDegrees % 360) + 360) % 360;
  const int32_t edgeLeft = left + panelWidth;

  const int level = dc.save();
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::grey));
  const ColorRef ink = t.MapRotated ? ColorRef::rgb(0, 128, 0) : platform::colors::black;
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  // The labels end where their line leaves the area, so that they stay inside it whichever edge.
  dc.setTextAlign(platform::textalign::Right | platform::textalign::Bottom);
  platform::Font font;
  font.height = -11;
  font.face = "ARIAL";
  auto label = [&](const ShortStr& text, Point at, int32_t tenths) {
    if (at.y < 0) return;
    font.escapement = font.orientation = ((tenths % 3600) + 3600) % 3600;
    dc.selectFont(font);
    HaloText(dc, at.x, at.y, EngineTextToUtf8(text.view()), ink);
  };
  auto coordText = [&](double degrees) { return decimal ? RealToDecStr(degrees) : FmtCoord(degrees); };
  // Lines are counted from their first value, so that the steps add no drift; the count is bounded
  // for any view.
  constexpr int kMaxLines = 2000;

  // Longitude lines, labelled along themselves (turned with the map).
  const double firstLon = std::trunc(leftDeg / step + 0.5) * step;
  const MapUnit h = v.Top - v.Bottom;
  for (int k = 0; k < kMaxLines; ++k) {
    const double lon = firstLon + k * step;
    if (lon > rightDeg) break;
    const MapUnit xu = SafeRound(lon * kUnitsPerDeg);
    Point a, b;
    WorldToScreen(xu, SafeRound(double(v.Top) + h), a.x, a.y);
    WorldToScreen(xu, SafeRound(double(v.Bottom) - h), b.x, b.y);
    dc.moveTo(a.x, a.y);
    dc.lineTo(b.x, b.y);
    // Where the line leaves the bottom (the top on a map turned 90..270 degrees); failing that,
    // the side it leaves by (left, or right from a turn of 180 degrees on).
    Point at;
    const bool across = meetEdge(a, b, true, rotation >= 90 && rotation < 270 ? 0 : height, at);
    if (!across || at.x < 1 || at.x > width) {
      const bool left = across ? at.x < 1 : rotation < 180;
      if (!meetEdge(a, b, false, left ? edgeLeft : width, at)) continue;
    }
    label(ShortStr("  ") + coordText(lon) + "  ", at, 2700 - 10 * rotation);
  }

  // Latitude lines from a view's height below the view up to its top, across it and its width on
  // either side.
  const double firstLat = std::trunc((2 * bottomDeg - topDeg) / step + 0.5) * step;
  const MapUnit w = v.Right - v.Left;
  for (int k = 0; k < kMaxLines; ++k) {
    const double lat = firstLat + k * step;
    if (lat > topDeg) break;
    const MapUnit yu = SafeRound(lat * kUnitsPerDeg);
    Point a, b;
    WorldToScreen(SafeRound(double(v.Left) - w), yu, a.x, a.y);
    WorldToScreen(SafeRound(double(v.Right) + w), yu, b.x, b.y);
    dc.moveTo(a.x, a.y);
    dc.lineTo(b.x, b.y);
    // Where the line leaves the right side (the left on a map turned 90..270 degrees); failing
    // that, the bottom or the top.
    Point at;
    const bool across = meetEdge(a, b, false, rotation >= 90 && rotation < 270 ? edgeLeft : width, at);
    if (!across || at.y < 0 || at.y > height) {
      const bool top = across ? at.y < 0 : rotation >= 180;
      if (!meetEdge(a, b, true, top ? 0 : height, at)) continue;
    }
    label(ShortStr("   ") + coordText(lat), at, -10 * rotation);
  }
  coord.CoordDecimals = 3;
  dc.restore(level);
}

}  // namespace mapengine
