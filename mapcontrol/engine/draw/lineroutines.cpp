#include "mapcontrol/engine/draw/lineroutines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

using platform::Dc;
using platform::Point;

bool clipParam(double p, double q, double& tE, double& tL) {
  if (p < 0) {
    const double t = q / p;
    if (t > tL) return false;
    tE = std::max(tE, t);
  } else if (p > 0) {
    const double t = q / p;
    if (t < tE) return false;
    tL = std::min(tL, t);
  } else if (q < 0) {
    return false;
  }
  return true;
}

int32_t addRounded(int32_t base, double delta) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{base} + SafeRoundDbl(delta), INT32_MIN, INT32_MAX));
}

bool insideArea(int32_t x, int32_t y, int32_t w, int32_t h) { return x >= 0 && x <= w && y >= 0 && y <= h; }

// Visits the pixels of a segment with run-length slices, from the end with the smaller y.
template <class Pixel>
void traceSlices(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel&& pixel) {
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t dx = int64_t{x2} - x1;
  const int32_t xstep = dx < 0 ? -1 : 1;
  const int64_t a = std::llabs(dx);
  const int64_t b = int64_t{y2} - y1;
  int32_t x = x1, y = y1;
  if (b == 0) {
    for (int64_t i = 0; i <= a; ++i, x += xstep) pixel(x, y);
    return;
  }
  if (a == 0) {
    for (int64_t i = 0; i <= b; ++i, ++y) pixel(x, y);
    return;
  }
  if (a == b) {
    for (int64_t i = 0; i <= a; ++i, x += xstep, ++y) pixel(x, y);
    return;
  }
  const bool xMajor = a > b;
  const int64_t major = xMajor ? a : b, minor = xMajor ? b : a;
  const int64_t whole = major / minor, rem = major % minor;
  const int64_t adjUp = 2 * rem, adjDown = 2 * minor;
  int64_t error = rem - 2 * minor;
  int64_t first = whole / 2 + 1;
  const int64_t last = first;
  if (adjUp == 0 && (whole & 1) == 0) --first;
  if (whole & 1) error += minor;
  auto run = [&](int64_t length) {
    for (int64_t k = 0; k < length; ++k) {
      pixel(x, y);
      if (xMajor) x += xstep;
      else ++y;
    }
    if (xMajor) ++y;
    else x += xstep;
  };
  run(first);
  for (int64_t i = 0; i < minor - 1; ++i) {
    int64_t length = whole;
    error += adjUp;
    if (error > 0) {
      ++length;
      error -= adjDown;
    }
    run(length);
  }
  run(last);
}

// Pixel lines only visit what can be seen: a segment reaching beyond the drawing area (or the
// surface, when that is larger) is cut to it first, so a far coordinate cannot stall drawing.
bool clipForPixels(const Dc& dc, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  const TViewRec& v = CurView();
  const int32_t w = std::max(v.DrawWidth, dc.pixelSize().width) + 1;
  const int32_t h = std::max(v.DrawHeight, dc.pixelSize().height) + 1;
  if (insideArea(x1 + 1, y1 + 1, w, h) && insideArea(x2 + 1, y2 + 1, w, h)) return true;
  double tE = 0, tL = 1;
  if (!ClipSegmentToArea(double(x1) + 1, double(y1) + 1, double(x2) + 1, double(y2) + 1, w, h, tE, tL)) return false;
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  const int32_t ox = x1, oy = y1;
  if (tL < 1) {
    x2 = addRounded(ox, tL * dx);
    y2 = addRounded(oy, tL * dy);
  }
  if (tE > 0) {
    x1 = addRounded(ox, tE * dx);
    y1 = addRounded(oy, tE * dy);
  }
  return true;
}

void addRunPoint(RunBuffer& rb, Point p) {
  if (rb.count < RunBuffer::kCapacity) rb.points[size_t(rb.count++)] = p;
}

// Drops the middle of three points that share x, or share y, or whose middle repeats the third.
int simplifyRun(Point* p, int n) {
  if (n < 3) return n;
  int k = 1;
  Point mid = p[1];
  for (int j = 2; j < n; ++j) {
    const Point a = p[k - 1], c = p[j];
    const bool drop = (a.x == mid.x && mid.x == c.x) || (a.y == mid.y && mid.y == c.y) || mid == c;
    if (!drop) p[k++] = mid;
    mid = c;
  }
  p[k++] = mid;
  return k;
}

void flushRun(Dc& dc) {
  RenderState& rs = renderState();
  RunBuffer& rb = rs.run;
  if (rb.count >= 2) {
    const int n = simplifyRun(rb.points.data(), rb.count);
    if (n >= 2) {
      if (rs.PatternLines != 0) PatternPolyline(dc, rb.points.data(), n);
      else dc.polyline(rb.points.data(), n);
    }
  }
  rb.count = 0;
}

}  // namespace

bool ClipSegmentToArea(double x1, double y1, double x2, double y2, double width, double height, double& tEnter,
                       double& tLeave) {
  const double dx = x2 - x1, dy = y2 - y1;
  tEnter = 0;
  tLeave = 1;
  return clipParam(-dx, x1, tEnter, tLeave) && clipParam(dx, width - x1, tEnter, tLeave) &&
         clipParam(-dy, y1, tEnter, tLeave) && clipParam(dy, height - y1, tEnter, tLeave);
}

void SetLineMode(int32_t mode) {
  RenderState& rs = renderState();
  switch (mode) {
    case LmScreen: rs.LineRoutine = &ScreenLine; break;
    case LmHitTest: rs.LineRoutine = &HitTestSegment; break;
    case LmHighlight: rs.LineRoutine = &HighlightLine; break;
    default: rs.LineRoutine = &DrawClippedLine; break;
  }
  rs.LineMode = mode;
}

void CallLineRoutine(Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  RenderState& rs = renderState();
  (rs.LineRoutine ? rs.LineRoutine : &ScreenLine)(dc, x1, y1, x2, y2);
}

void DrawClippedLine(Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const TViewRec& v = CurView();
  const int32_t w = v.DrawWidth, h = v.DrawHeight;
  const bool xOut = (x1 < 0 && x2 < 0) || (x1 > w && x2 > w);
  const bool yOut = (y1 < 0 && y2 < 0) || (y1 > h && y2 > h);
  if (xOut && yOut) return;
  if (insideArea(x1, y1, w, h) && insideArea(x2, y2, w, h)) {
    dc.moveTo(x1, y1);
    dc.lineTo(x2, y2);
    return;
  }
  double tE = 0, tL = 1;
  if (!ClipSegmentToArea(x1, y1, x2, y2, w, h, tE, tL)) return;
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  int32_t sx = x1, sy = y1, ex = x2, ey = y2;
  if (tL < 1) {
    ex = addRounded(x1, tL * dx);
    ey = addRounded(y1, tL * dy);
  }
  if (tE > 0) {
    sx = addRounded(x1, tE * dx);
    sy = addRounded(y1, tE * dy);
  }
  dc.moveTo(sx, sy);
  dc.lineTo(ex, ey);
}

void ScreenLine(Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const TViewRec& v = CurView();
  const int32_t w = v.DrawWidth, h = v.DrawHeight;
  if ((x1 < 0 && x2 < 0) || (x1 > w && x2 > w) || (y1 < 0 && y2 < 0) || (y1 > h && y2 > h)) return;
  RenderState& rs = renderState();
  if (rs.LineStyleCode < 15) {
    DrawClippedLine(dc, x1, y1, x2, y2);
    return;
  }
  const int16_t saved = rs.LineStyleCode;
  rs.LineStyleCode = 0;
  TickLine(dc, x1, y1, x2, y2);
  rs.LineStyleCode = saved;
}

void HitTestSegment(Dc&, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const TViewRec& v = CurView();
  const int32_t minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const int32_t minY = std::min(y1, y2), maxY = std::max(y1, y2);
  if (maxX < 0 || minX > v.DrawWidth || maxY < 0 || minY > v.DrawHeight) return;
  if (x1 == x2 && y1 == y2) return;
  RenderState& rs = renderState();
  const int64_t hx = rs.HitX, hy = rs.HitY;
  if (hx < int64_t{minX} - 4 || hx > int64_t{maxX} + 4 || hy < int64_t{minY} - 3 || hy > int64_t{maxY} + 3) return;
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  int64_t px, py;
  if (std::llabs(dy) < std::llabs(dx)) {
    px = hx;
    py = y1 + (hx - x1) * dy / dx;
  } else {
    py = hy;
    px = x1 + (hy - y1) * dx / dy;
  }
  if (std::llabs(px - hx) <= 4 && std::llabs(py - hy) <= 3) rs.HitFound = true;
}

void HighlightLine(Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  RenderState& rs = renderState();
  const platform::Rop2 rop = dc.setRop2(platform::Rop2::CopyPen);
  const platform::ColorRef savedColour = rs.PatternColor;
  rs.PatternColor = rs.BasicColors[15];
  rs.HighlightCounter = 0;
  if (clipForPixels(dc, x1, y1, x2, y2)) {
    const platform::ColorRef white = rs.PatternColor;
    traceSlices(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
      if (++rs.HighlightCounter == 1) dc.setPixel(x, y, white);
      else if (rs.HighlightCounter >= 2) rs.HighlightCounter = 0;
    });
  }
  rs.PatternColor = savedColour;
  dc.setRop2(rop);
}

void TickLine(Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  RenderState& rs = renderState();
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  const double length = std::sqrt(dx * dx + dy * dy);
  DrawClippedLine(dc, x1, y1, x2, y2);
  const TViewRec& v = CurView();
  const double aspect = v.Aspect != 0 && std::isfinite(v.Aspect) ? v.Aspect : 1.0;
  const double a = AngleOf(dx, dy);
  const double stepX = std::cos(a) * rs.TickSpacing, stepY = std::sin(a) * rs.TickSpacing / aspect;
  const double step = std::sqrt(stepX * stepX + stepY * stepY);
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(length)) {
    rs.TickPhase = 0;
    return;
  }
  const int32_t tx = SafeRound(-std::sin(a) * rs.TickHalfLength);
  const int32_t ty = SafeRound(std::cos(a) * rs.TickHalfLength / aspect);
  double pos = std::isfinite(rs.TickPhase) ? rs.TickPhase : 0.0;
  // Ticks are only placed where they can be seen; positions before and after that stretch are
  // stepped over arithmetically, so the phase carried on is the same as after a full walk.
  const double margin = std::abs(double(tx)) + std::abs(double(ty)) + 1;
  double tE = 0, tL = 1;
  const bool visible = length > 0 && ClipSegmentToArea(x1 + margin, y1 + margin, x2 + margin, y2 + margin,
                                                       v.DrawWidth + 2 * margin, v.DrawHeight + 2 * margin, tE, tL);
  if (visible) {
    if (pos < tE * length) pos += std::floor((tE * length - pos) / step) * step;
    const double stop = std::min(length, tL * length + step);
    while (pos < stop) {
      const double f = pos / length;
      const int32_t px = SafeRound(x1 + f * dx), py = SafeRound(y1 + f * dy);
      DrawClippedLine(dc, px - tx, py - ty, px + tx, py + ty);
      pos += step;
    }
  }
  if (pos < length) pos += std::ceil((length - pos) / step) * step;
  rs.TickPhase = pos - length;
}

bool ClipLineToView(MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2) {
  const TViewRec& v = CurView();
  if ((x1 > v.Right && x2 > v.Right) || (x1 < v.Left && x2 < v.Left) || (y1 > v.Top && y2 > v.Top) ||
      (y1 < v.Bottom && y2 < v.Bottom))
    return false;
  auto inside = [&](MapUnit x, MapUnit y) { return x >= v.Left && x <= v.Right && y >= v.Bottom && y <= v.Top; };
  if (inside(x1, y1) && inside(x2, y2)) return true;
  double tE = 0, tL = 1;
  const double rx1 = double(x1) - v.Left, ry1 = double(y1) - v.Bottom;
  const double rx2 = double(x2) - v.Left, ry2 = double(y2) - v.Bottom;
  if (!ClipSegmentToArea(rx1, ry1, rx2, ry2, double(v.Right) - v.Left, double(v.Top) - v.Bottom, tE, tL))
    return false;
  const double dx = rx2 - rx1, dy = ry2 - ry1;
  const MapUnit ox = x1, oy = y1;
  if (tL < 1) {
    x2 = addRounded(ox, tL * dx);
    y2 = addRounded(oy, tL * dy);
  }
  if (tE > 0) {
    x1 = addRounded(ox, tE * dx);
    y1 = addRounded(oy, tE * dy);
  }
  return true;
}

void DrawWorldLine(Dc& dc, MapUnit x1, MapUnit y1, MapUnit x2, MapUnit y2) {
  if (!ClipLineToView(x1, y1, x2, y2)) return;
  int32_t sx1, sy1, sx2, sy2;
  WorldToScreen(x1, y1, sx1, sy1);
  WorldToScreen(x2, y2, sx2, sy2);
  dc.moveTo(sx1, sy1);
  dc.lineTo(sx2, sy2);
}

void DrawSegment(Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  dc.moveTo(x1, y1);
  dc.lineTo(x2, y2);
}

void MoveToPoint(Dc& dc, int32_t x, int32_t y) { dc.moveTo(x, y); }

void DrawPolyline(Dc& dc, const Point* points, int n) {
  if (!points || n < 2) return;
  RenderState& rs = renderState();
  RunBuffer& rb = rs.run;
  rb.count = 0;
  const TViewRec& v = CurView();
  const int32_t w = v.DrawWidth, h = v.DrawHeight;
  for (int i = 0; i + 1 < n; ++i) {
    const Point p = points[i], q = points[i + 1];
    if (p == q) continue;
    bool done = false;
    if (insideArea(p.x, p.y, w, h)) {
      if (rb.count == 0) addRunPoint(rb, p);
      if (insideArea(q.x, q.y, w, h)) {
        addRunPoint(rb, q);
        done = true;
      }
    }
    if (!done) {
      double tE = 0, tL = 1;
      if (ClipSegmentToArea(p.x, p.y, q.x, q.y, w, h, tE, tL)) {
        const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
        if (tE > 0) {
          const Point entry{addRounded(p.x, tE * dx), addRounded(p.y, tE * dy)};
          flushRun(dc);
          addRunPoint(rb, entry);
        }
        if (tL >= 1) {
          addRunPoint(rb, q);
        } else {
          addRunPoint(rb, Point{addRounded(p.x, tL * dx), addRounded(p.y, tL * dy)});
          flushRun(dc);
        }
      }
    }
    if (rb.count > RunBuffer::kFlushAbove) {
      const Point last = rb.points[size_t(rb.count - 1)];
      flushRun(dc);
      if (i + 2 < n) addRunPoint(rb, last);
    }
  }
  flushRun(dc);
}

void PatternPolyline(Dc& dc, const Point* points, int n) {
  if (!points || n < 2) return;
  const platform::Pen pen = dc.pen();
  if (pen.isNull()) return;
  RenderState& rs = renderState();
  if (pen.style() == platform::PenStyle::Solid) {
    dc.polyline(points, n);
    return;
  }
  rs.PatternDotPen = pen.style() == platform::PenStyle::Dot;
  // The first pixel of this run is the last of the previous one: counting it again keeps the
  // 4-off/4-on pattern running on without a seam.
  if (rs.PatternDotPen) rs.PatternCounter -= 1;
  else rs.PatternCounter = 0;
  for (int i = 0; i + 1 < n; ++i)
    if (!(points[i] == points[i + 1]))
      PatternLine(dc, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, pen.colour());
}

void PatternLine(Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, platform::ColorRef colour) {
  if (!clipForPixels(dc, x1, y1, x2, y2)) return;
  RenderState& rs = renderState();
  if (rs.PatternDotPen) {
    traceSlices(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
      const int32_t c = ++rs.PatternCounter;
      if (c >= 5 && c <= 8) dc.setPixel(x, y, colour);
      if (c >= 8) rs.PatternCounter = 0;
    });
  } else {
    traceSlices(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
      const int32_t c = ++rs.PatternCounter;
      if (c == 1) dc.setPixel(x, y, colour);
      else if (c >= 2) rs.PatternCounter = 0;
    });
  }
}

void DrawRectOutline(Dc& dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  CallLineRoutine(dc, left, top, right, top);
  CallLineRoutine(dc, right, top, right, bottom);
  CallLineRoutine(dc, right, bottom, left, bottom);
  CallLineRoutine(dc, left, bottom, left, top);
}

void DrawCurve(Dc& dc, double x0, double y0, double ex, double ey, double cx, double cy) {
  constexpr int n = 10;
  constexpr double h = 1.0 / n;
  const double endX = x0 + ex, endY = y0 + ey, ctlX = x0 + cx, ctlY = y0 + cy;
  const double ax = x0 - 2 * ctlX + endX, ay = y0 - 2 * ctlY + endY;
  const double dx = 2 * h * (ctlX - x0) + h * h * ax, dy = 2 * h * (ctlY - y0) + h * h * ay;
  double px = x0, py = y0;
  int32_t lastX = 0, lastY = 0;
  for (int i = 0; i <= n; ++i) {
    int32_t sx, sy;
    WorldToScreen(SafeRound(px), SafeRound(py), sx, sy);
    if (i >= 1) CallLineRoutine(dc, lastX, lastY, sx, sy);
    lastX = sx;
    lastY = sy;
    px += dx + 2 * h * h * i * ax;
    py += dy + 2 * h * h * i * ay;
  }
}

}  // namespace mapengine
