#include "mapcontrol/search/routedraw.h"

#include <cmath>
#include <numbers>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/trigtables.h"
#include "mapcontrol/search/roadoptions.h"

namespace mapsearch {

using platform::ColorRef;
using platform::Point;

namespace {

int rnd(double v) { return mapengine::SafeRound(v); }

// The template point turned by `a` (radians) and added to (x, y).
Point turned(int x, int y, double px, double py, double a) {
  return {x + rnd(px * std::cos(a) - py * std::sin(a)), y + rnd(py * std::cos(a) + px * std::sin(a))};
}

void shape(platform::Dc& dc, const Point* outer, const Point* inner, int n, ColorRef colour) {
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  dc.selectBrush(platform::Brush::solid(platform::colors::white));
  dc.polygon(outer, n);
  dc.selectBrush(platform::Brush::solid(colour));
  dc.polygon(inner, n);
}

}  // namespace

RouteDrawState& routeDrawState() {
  static RouteDrawState s;
  return s;
}

void MakeHighlightPatterns() {
  RouteDrawState& st = routeDrawState();
  const RouteSettings& s = routeSettings();
  const int type = s.HighlightType >= 0 && s.HighlightType <= 3 ? s.HighlightType : 2;
  for (int w = 0; w < 2; ++w)
    for (int b = 0; b < 4; ++b) st.pattern[size_t(4 * w + b)] = uint8_t(kHighlightPatterns[size_t(type)][size_t(w)] >> (8 * b));
  const ColorRef colour(s.HighlightColor & 0x00FFFFFFu);
  const ColorRef maskBit = type == 3 ? platform::colors::grey : platform::colors::black;
  st.maskBitmap = platform::Bitmap::create(8, 8, platform::Bitmap::Format::Rgb32);
  st.colourBitmap = platform::Bitmap::create(8, 8, platform::Bitmap::Format::Rgb32);
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      const bool set = (st.pattern[size_t(row)] >> col) & 1;
      st.maskBitmap.setPixel(col, row, set ? maskBit : platform::colors::white);
      st.colourBitmap.setPixel(col, row, set ? colour : platform::colors::black);
    }
  }
}

platform::Font RouteFont(const std::string& face, int height, int style, bool escapement) {
  platform::Font f;
  f.face = face;
  f.height = -std::abs(height);
  f.weight = (style & 1) ? 700 : 400;
  f.italic = style & 2;
  f.underline = style & 4;
  f.escapement = f.orientation = escapement ? 1 : 0;
  return f;
}

void DrawMarkerAt(platform::Dc& dc, int cx, int cy, int kind, ColorRef colour) {
  const platform::Pen savedPen = dc.pen();
  const platform::Brush savedBrush = dc.brush();
  switch (kind) {
    case 1:
    case 2: {
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
      dc.selectBrush(platform::Brush::solid(platform::colors::white));
      if (kind == 1) dc.ellipse(cx - 8, cy - 8, cx + 9, cy + 9);
      else dc.rectangle(cx - 8, cy - 8, cx + 9, cy + 9);
      dc.selectBrush(platform::Brush::solid(colour));
      if (kind == 1) dc.ellipse(cx - 5, cy - 5, cx + 6, cy + 6);
      else dc.rectangle(cx - 5, cy - 5, cx + 6, cy + 6);
      break;
    }
    case 3: {
      const Point outer[4] = {{cx - 9, cy}, {cx, cy - 9}, {cx + 9, cy}, {cx, cy + 9}};
      const Point inner[4] = {{cx - 6, cy}, {cx, cy - 6}, {cx + 6, cy}, {cx, cy + 6}};
      shape(dc, outer, inner, 4, colour);
      break;
    }
    case 4: {
      const Point outer[3] = {{cx - 9, cy + 4}, {cx, cy - 8}, {cx + 9, cy + 4}};
      const Point inner[3] = {{cx - 5, cy + 2}, {cx, cy - 4}, {cx + 5, cy + 2}};
      shape(dc, outer, inner, 3, colour);
      break;
    }
    case 5:
    case 6:
    case 7:
    case 8: {
      const int direction = kind - 5;
      static constexpr int kOuter[7][2] = {{-2, 0}, {10, 12}, {10, 6}, {22, 6}, {22, -6}, {10, -6}, {10, -12}};
      static constexpr int kInner[7][2] = {{0, 0}, {8, 8}, {8, 4}, {20, 4}, {20, -4}, {8, -4}, {8, -8}};
      auto place = [&](const int (&p)[2]) {
        int x = p[0], y = p[1];
        if (direction & 1) x = -x;
        if (direction & 2) std::swap(x, y);
        return Point{cx + x, cy + y};
      };
      Point outer[7], inner[7];
      for (int i = 0; i < 7; ++i) {
        outer[i] = place(kOuter[i]);
        inner[i] = place(kInner[i]);
      }
      shape(dc, outer, inner, 7, colour);
      break;
    }
    default:
      break;
  }
  dc.selectPen(savedPen);
  dc.selectBrush(savedBrush);
}

void ArrowHead(platform::Dc& dc, int x, int y, double a) {
  const Point tri[3] = {turned(x, y, -8, 3, a), turned(x, y, 6, 0, a), turned(x, y, -8, -3, a)};
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::white));
  dc.selectBrush(platform::Brush::solid(platform::colors::black));
  dc.polygon(tri, 3);
}

void ArrowLine(platform::Dc& dc, Point p1, Point p2, double spacing) {
  const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return;
  const double a = mapengine::AngleOf(dx, dy);
  RouteDrawState& st = routeDrawState();
  double phase = st.ArrowPhase;
  if (!(spacing > 0)) spacing = 1;  // never an endless row of heads
  while (phase < length) {
    ArrowHead(dc, p1.x + rnd(phase / length * dx), p1.y + rnd(phase / length * dy), a);
    phase += spacing;
  }
  st.ArrowPhase = phase - length;
}

void DrawRouteSegment(platform::Dc& dc, Point p1, Point p2, double arrowSpacing) {
  if (p1 == p2) return;
  RouteDrawState& st = routeDrawState();
  if (!st.RouteBandOn) {
    ArrowLine(dc, p1, p2, arrowSpacing);
    return;
  }
  const double a = mapengine::HeadingOf(double(p1.x) - p2.x, double(p1.y) - p2.y) * std::numbers::pi / 180;
  const int ox = rnd(9 * std::sin(a)), oy = rnd(9 * std::cos(a));
  const Point band[4] = {{p1.x + ox, p1.y - oy}, {p2.x + ox, p2.y - oy}, {p2.x - ox, p2.y + oy}, {p1.x - ox, p1.y + oy}};
  const platform::Pen savedPen = dc.selectPen(platform::Pen::null());
  // The map shows through the pattern's clear bits: the mask clears the pattern bits, the colour
  // fills them (no alpha blending).
  if (routeSettings().HighlightType != 3) {
    dc.selectBrush(platform::Brush::pattern(st.maskBitmap));
    dc.setRop2(platform::Rop2::MaskPen);
    dc.polygon(band, 4);
  }
  dc.selectBrush(platform::Brush::pattern(st.colourBitmap));
  dc.setRop2(platform::Rop2::MergePen);
  dc.polygon(band, 4);
  dc.setRop2(platform::Rop2::CopyPen);
  dc.selectPen(savedPen);
  if (mapengine::mapSettings().RouteDumpFile) ArrowLine(dc, p1, p2, arrowSpacing);
}

void DirectionArrow(platform::Dc& dc, int x, int y, double degrees) {
  // Screen y grows downwards: a map heading turns the other way on the screen.
  const double a = -degrees * std::numbers::pi / 180;
  const Point tri[3] = {turned(x, y, -6, 7, a), turned(x, y, 6, 0, a), turned(x, y, -6, -7, a)};
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::white));
  dc.selectBrush(platform::Brush::solid(platform::colors::black));
  dc.polygon(tri, 3);
}

}  // namespace mapsearch
