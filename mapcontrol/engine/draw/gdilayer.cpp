#include "mapcontrol/engine/draw/gdilayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/draw/shapes.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

using platform::Dc;
using platform::Point;

int16_t toInt16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32767, 32767)); }

// A pixel value rounded and saturated at the 16-bit range; 1 when it is not a number.
int16_t pixel16(double v) {
  if (std::isnan(v)) return 1;
  return toInt16(SafeRound(std::clamp(v, -32767.0, 32767.0)));
}

double heldOrOne(double v) {
  if (!std::isfinite(v)) return 1.0;
  const auto r = asReal6(v);
  return r ? *r : 1.0;
}

platform::PenStyle penStyleOf(int32_t index) {
  return index >= 0 && index <= 5 ? static_cast<platform::PenStyle>(index) : platform::PenStyle::Solid;
}

bool validUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || c == 0xC0 || c == 0xC1) return false;
    for (int k = 1; k <= extra; ++k) {
      if (i + size_t(k) >= s.size()) return false;
      if ((static_cast<unsigned char>(s[i + size_t(k)]) & 0xC0) != 0x80) return false;
    }
    i += size_t(extra) + 1;
  }
  return true;
}

}  // namespace

std::string EngineTextToUtf8(std::string_view text) {
  if (validUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

double InstanceToMapX(double x) {
  const InstanceTransform& t = renderState().instance;
  return t.OffsetX + t.ScaleX * x;
}

double InstanceToMapY(double y) {
  const InstanceTransform& t = renderState().instance;
  return t.OffsetY + t.ScaleY * y;
}

double MapToInstanceX(double x) {
  const InstanceTransform& t = renderState().instance;
  return t.ScaleX != 0 ? (x - t.OffsetX) / t.ScaleX : x;
}

double MapToInstanceY(double y) {
  const InstanceTransform& t = renderState().instance;
  return t.ScaleY != 0 ? (y - t.OffsetY) / t.ScaleY : y;
}

double ScreenToWorldXR(int32_t px) {
  const TViewRec& v = CurView();
  if (v.ScaleX == 0) return 1.0;
  return heldOrOne(v.Left + px / v.ScaleX);
}

double ScreenToWorldYR(int32_t py) {
  const TViewRec& v = CurView();
  if (v.ScaleY == 0) return 1.0;
  return heldOrOne(v.Top - py / v.ScaleY);
}

int16_t WorldToScreenXR(double x) {
  const TViewRec& v = CurView();
  return pixel16((InstanceToMapX(x) - v.Left) * v.ScaleX);
}

int16_t WorldToScreenYR(double y) {
  const TViewRec& v = CurView();
  return pixel16((v.Top - InstanceToMapY(y)) * v.ScaleY);
}

void OverlayPointToScreen(double x, double y, int16_t& sx, int16_t& sy) {
  const double mx = ClampToGdiLimitX(InstanceToMapX(x));
  const double my = ClampToGdiLimitY(InstanceToMapY(y));
  int32_t px = 1, py = 1;
  WorldToScreenD(mx, my, px, py);
  sx = toInt16(px);
  sy = toInt16(py);
}

Point OverlayPointToScreen(double x, double y) {
  int16_t sx, sy;
  OverlayPointToScreen(x, y, sx, sy);
  return {sx, sy};
}

namespace {

bool throughLineRoutine() { return renderState().LineMode != LmScreen; }

void segmentsThroughRoutine(Dc& dc, const Point* points, int count) {
  for (int i = 1; i < count; ++i) CallLineRoutine(dc, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

}  // namespace

void DrawOverlayPolygon(Dc& dc, const Point* points, int count) {
  if (!points || count < 2) return;
  if (throughLineRoutine()) segmentsThroughRoutine(dc, points, count);
  else dc.polygon(points, count);
}

void DrawOverlayPolyline(Dc& dc, const Point* points, int count) {
  if (!points || count < 2) return;
  if (throughLineRoutine()) segmentsThroughRoutine(dc, points, count);
  else dc.polyline(points, count);
}

void DrawOverlayPolyPolygon(Dc& dc, const Point* points, const int* counts, int rings) {
  if (!points || !counts || rings <= 0) return;
  if (!throughLineRoutine()) {
    dc.polyPolygon(points, counts, rings);
    return;
  }
  int offset = 0;
  for (int r = 0; r < rings; ++r) {
    if (counts[r] <= 0) continue;
    DrawOverlayPolygon(dc, points + offset, counts[r]);
    offset += counts[r];
  }
}

void SelectStylePen(Dc& dc, int32_t width, int32_t style) {
  RenderState& rs = renderState();
  const int32_t fg = StyleForeground(style), bg = StyleBackground(style);
  SetPatternColor(fg);
  StyleSelection& s = rs.style;
  const bool nested = s.penActive;
  const platform::ColorRef oldColour =
      dc.setBackgroundColour(StyleBrushKind(style) == 1 ? rs.BasicColors[size_t(bg)] : rs.BasicColors[size_t(fg)]);
  const platform::BackgroundMode oldMode =
      dc.setBackgroundMode(fg == bg ? platform::BackgroundMode::Transparent : platform::BackgroundMode::Opaque);
  const platform::Pen oldPen =
      dc.selectPen(platform::Pen(penStyleOf(StylePenStyle(style)), std::max(0, width), rs.PatternColor));
  // A second selection before the restore keeps the settings of the first one to go back to.
  if (!nested) {
    s.penActive = true;
    s.pen = oldPen;
    s.backgroundColour = oldColour;
    s.backgroundMode = oldMode;
  }
}

void RestoreStylePen(Dc& dc) {
  StyleSelection& s = renderState().style;
  if (!s.penActive) return;
  dc.selectPen(s.pen);
  dc.setBackgroundColour(s.backgroundColour);
  dc.setBackgroundMode(s.backgroundMode);
  s.penActive = false;
}

platform::Brush StyleBrush(int32_t style) {
  const RenderState& rs = renderState();
  const int32_t kind = StyleBrushKind(style);
  if (kind == 1) return platform::Brush::solid(rs.BasicColors[size_t(StyleBackground(style))]);
  if (kind >= 2 && kind <= 7)
    return platform::Brush::hatch(static_cast<platform::HatchStyle>(kind - 2),
                                  rs.BasicColors[size_t(StyleForeground(style))]);
  return platform::Brush::null();
}

void SelectStyleBrush(Dc& dc, int32_t style) {
  RenderState& rs = renderState();
  StyleSelection& s = rs.style;
  const bool nested = s.brushActive;
  const platform::ColorRef oldColour = dc.setBackgroundColour(rs.BasicColors[size_t(StyleBackground(style))]);
  const platform::BackgroundMode oldMode = dc.backgroundMode();
  const platform::Brush oldBrush = dc.selectBrush(StyleBrush(style));
  if (!nested) {
    s.brushActive = true;
    s.brush = oldBrush;
    s.brushBackgroundColour = oldColour;
    s.brushBackgroundMode = oldMode;
  }
}

void RestoreStyleBrush(Dc& dc) {
  StyleSelection& s = renderState().style;
  if (!s.brushActive) return;
  dc.selectBrush(s.brush);
  dc.setBackgroundColour(s.brushBackgroundColour);
  dc.setBackgroundMode(s.brushBackgroundMode);
  s.brushActive = false;
}

platform::Size DrawOverlayText(Dc& dc, std::string_view text, int32_t x, int32_t y, int32_t size, double angle) {
  const TViewRec& v = CurView();
  // Like screen coordinates, a text's height stays within 16 bits.
  const int32_t height = std::min(SafeRound(std::fabs(double(size)) * v.ScaleX), 32767);
  if (height <= 2) return {0, 0};
  platform::Font font;
  font.height = -height;
  font.width = 0;
  const double degrees = std::isfinite(angle) ? angle * 180.0 / std::numbers::pi : 0.0;
  font.escapement = int(std::clamp<int64_t>(int64_t{SafeRound(degrees)} * 10, INT32_MIN, INT32_MAX));
  font.face = "ARIAL";
  const std::string shown = EngineTextToUtf8(text);
  const platform::Font oldFont = dc.selectFont(font);
  const platform::Size extent = dc.textExtent(shown);
  if (size >= 0) {
    const platform::BackgroundMode oldMode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
    const platform::ColorRef oldColour = dc.setTextColour(renderState().PatternColor);
    const int oldAlign = dc.setTextAlign(platform::textalign::Baseline | platform::textalign::Centre);
    dc.textOut(x, y, shown);
    dc.setTextAlign(oldAlign);
    dc.setTextColour(oldColour);
    dc.setBackgroundMode(oldMode);
  }
  dc.selectFont(oldFont);
  return extent;
}

NoteBoxLayout NoteBoxGeometry(Dc& dc, int32_t x, int32_t y, std::string_view text) {
  NoteBoxLayout box;
  const std::string shown = EngineTextToUtf8(text);
  const size_t tab = shown.find('\t');
  if (tab == std::string::npos) {
    box.lines[0] = shown;
  } else {
    box.lines[0] = shown.substr(0, tab);
    box.lines[1] = shown.substr(tab + 1);
    box.lineCount = 2;
  }
  const platform::Font oldFont = dc.selectFont(renderState().NoteFont);
  const platform::Size first = dc.textExtent(box.lines[0]);
  int32_t w = first.width + 8, h = first.height + 8;
  if (box.lineCount == 2) {
    const platform::Size second = dc.textExtent(box.lines[1]);
    w = std::max(first.width, second.width) + 8;
    h = 2 * first.height + 8;
  }
  dc.selectFont(oldFont);
  box.callout[0] = {x, y};
  box.callout[1] = {x + 10, y - 20};
  box.callout[2] = {x + 10, y - h - 20};
  box.callout[3] = {x + w + 10, y - h - 20};
  box.callout[4] = {x + w + 10, y - 20};
  box.callout[5] = {x + 20, y - 20};
  box.callout[6] = {x, y};
  box.lineAt[0] = {x + 14, y - h - 18};
  box.lineAt[1] = {x + 14, y - h / 2 - 19};
  box.corner = {x + w + 10, y - h - 20};
  return box;
}

Point DrawNoteBox(Dc& dc, int32_t x, int32_t y, std::string_view text) {
  const NoteBoxLayout box = NoteBoxGeometry(dc, x, y, text);
  const RenderState& rs = renderState();
  const platform::Pen oldPen = dc.selectStockPen(platform::StockObject::BlackPen);
  const platform::Brush oldBrush = dc.selectStockBrush(platform::StockObject::WhiteBrush);
  const int oldAlign = dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  const platform::ColorRef oldText = dc.setTextColour(rs.BasicColors[0]);
  const platform::ColorRef oldBack = dc.setBackgroundColour(rs.BasicColors[15]);
  const platform::Font oldFont = dc.selectFont(rs.NoteFont);
  dc.polygon(box.callout, 7);
  for (int i = 0; i < box.lineCount; ++i) dc.textOut(box.lineAt[i].x, box.lineAt[i].y, box.lines[i]);
  dc.selectFont(oldFont);
  dc.setBackgroundColour(oldBack);
  dc.setTextColour(oldText);
  dc.setTextAlign(oldAlign);
  dc.selectBrush(oldBrush);
  dc.selectPen(oldPen);
  return box.corner;
}

void DrawVertexMarker(Dc& dc, int32_t x, int32_t y) {
  const Point diamond[4] = {{x - 3, y}, {x, y - 3}, {x + 3, y}, {x, y + 3}};
  const platform::Brush old = dc.selectBrush(platform::Brush::solid(renderState().BasicColors[12]));
  dc.polygon(diamond, 4);
  dc.selectBrush(old);
}

void ArcPoints(int32_t count, std::vector<Point>& points, double angle, double start, double end, double radius,
               double cx, double cy) {
  const int32_t segments = count <= 0 ? 4 : count;
  const TViewRec& v = CurView();
  const double aspect = v.Aspect != 0 && std::isfinite(v.Aspect) ? v.Aspect : 1.0;
  const double ca = std::cos(angle), sa = std::sin(angle);
  for (int32_t i = 0; i <= segments; ++i) {
    const double a = i == 0 ? start : i == segments ? end : start + (end - start) * i / segments;
    const double px = radius * std::cos(a), py = radius * std::sin(a);
    const double rx = px * ca - py * sa, ry = (px * sa + py * ca) * aspect;
    points.push_back(OverlayPointToScreen(cx + rx, cy + ry));
  }
}

bool OverlayBoxVisible(double x1, double y1, double x2, double y2) {
  double ax = InstanceToMapX(x1), bx = InstanceToMapX(x2), ay = InstanceToMapY(y1), by = InstanceToMapY(y2);
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  const TViewRec& v = CurView();
  double left = v.Left, right = v.Right, bottom = v.Bottom, top = v.Top;
  const ScreenTransform& t = CurrentTransform();
  if (t.MapRotated) {
    // The turned view lies inside the circle through its corners.
    const double cx = (left + right) / 2, cy = (bottom + top) / 2;
    const double r = std::hypot((right - left) / 2, (top - bottom) / 2);
    left = cx - r;
    right = cx + r;
    bottom = cy - r;
    top = cy + r;
  }
  return !(bx < left || ax > right || by < bottom || ay > top);
}

}  // namespace mapengine
